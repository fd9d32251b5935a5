// The model canvas: the selected object's view in the 3D pane of the Prepare
// workspace. Per frame it keeps the cut height and the depth read-back wish
// current, routes the mouse to exactly one tool (the rotation rings, the
// scale box, moving, or a tool above the view) before the camera, selects
// other objects by a click, renders the view on demand and draws the
// overlays, the lay-flat pick, the chip, presets, legend and hints.
#pragma once

namespace ui {

struct App;
struct meshDoc;

// What clicks on the model do while a tool has a click mode.
struct canvasClicks {
  bool target = false;  // a click on the model is the tool's (hand cursor)
  bool taken = false;   // plain clicks do not select other objects
};

// What the canvas asks of the tools above the view, in the order in which
// it draws a frame; the workspace gives the implementation. Every call
// gets the canvas's top left corner (x, y) on the screen.
struct canvasTools {
  virtual ~canvasTools() = default;
  // Before the depth wish is settled: the tools' markers of the view.
  virtual void sync(App&, meshDoc&) {}
  // Before the canvas reads input: the scripted input's schedule.
  virtual void beforeInput(App&, meshDoc&, float /*x*/, float /*y*/) {}
  // A tool of the Rotate tool that takes the mouse in place of the rings
  // (the paint brush), and its input; true while it takes the mouse.
  virtual bool ownsMouse(const App&) const { return false; }
  virtual bool mouse(App&, meshDoc&, bool /*hovered*/, float /*x*/, float /*y*/) { return false; }
  // After the camera: the object menu.
  virtual void afterCamera(App&, meshDoc&, bool /*hovered*/, float /*x*/, float /*y*/) {}
  // The click mode of the tool in use.
  virtual canvasClicks clicks(App&, const meshDoc&) { return {}; }
  // Drawn on the image before the view's own tools (the brush circle).
  virtual void drawUnder(App&, meshDoc&, float /*x*/, float /*y*/) {}
  // The tools' markers, before the preview's island markers.
  virtual void markers(App&, meshDoc&, float /*x*/, float /*y*/) {}
  // After the island markers: the tool's own marks and its clicks (clicked:
  // the left button was pressed on the canvas this frame).
  virtual void click(App&, meshDoc&, bool /*clicked*/, float /*x*/, float /*y*/) {}
  // A tool's own hint in place of the canvas's (the problem tour's pill, of
  // width w); false when it draws none.
  virtual bool hint(App&, meshDoc&, float /*x*/, float /*y*/, float /*w*/) { return false; }
};

// The canvas in its rectangle; split: beside the Layers pane, cut at its
// layer.
void modelCanvas(App& app, meshDoc& md, canvasTools& tools, bool split, float x, float y, float w,
                 float h);

}  // namespace ui
