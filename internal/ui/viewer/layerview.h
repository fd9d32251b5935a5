// The layer view of the sliced-file viewer: the layer viewer of a document
// (one layer image decoded in the background, uploaded as a texture and
// drawn on a zoomable, pannable canvas with the island, cavity, marker and
// selection overlays), and the Layers pane that lays out the canvas with its
// floating cards, the plots panel and the layer rail, plus the layer keys.
// Every document owns one viewer; the viewport calls paneLayers and
// layerKeys on the interface thread.
#pragma once

#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/result.h"
#include "slice/slice.h"
#include "ui/shell/queue.h"
#include "ui/shell/services.h"

namespace ui {

struct App;
struct document;

// The viewer's feature colours, shared by the canvas, rail, lists and the
// other views.
inline const ImVec4 colPlateBg(0.13f, 0.14f, 0.16f, 1);
inline const ImVec4 colPlateEdge(0.35f, 0.37f, 0.40f, 1);
inline const ImVec4 colLayerTint(0.40f, 0.85f, 1.0f, 1);
inline const ImVec4 colGhostTint(1.0f, 0.62f, 0.25f, 0.75f);
inline const ImVec4 colIslandFill(1.0f, 0.25f, 0.20f, 0.85f);
inline const ImVec4 colIslandRing(1.0f, 0.30f, 0.25f, 0.9f);
inline const ImVec4 colIslandRingSmall(0.8f, 0.8f, 0.8f, 0.35f);
inline const ImVec4 colTrap(0.85f, 0.35f, 1.0f, 0.8f);
inline const ImVec4 colCup(0.25f, 0.95f, 0.70f, 0.75f);
inline const ImVec4 colFocus(1.0f, 0.75f, 0.20f, 1);

// The plate in millimetres of a printer.
struct plateMM {
  float w = 0, h = 0;
};
plateMM plateOf(const slice::Printer& p);

// The screen rectangle of the layer image on the canvas.
struct imageRect {
  float x0 = 0, y0 = 0, w = 0, h = 0;
};

// Pure geometry of the canvas, kept apart so that it can be checked alone.
namespace canvasMath {
// Screen pixels per millimetre at zoom 1: the plate fits with 10 pixels of
// margin on its tighter sides.
float basePPM(float W, float H, plateMM plate);
// The image rectangle on a canvas at (cx, cy) of W × H.
imageRect rectFor(float cx, float cy, float W, float H, float zoom, float ppm, plateMM plate,
                  ImVec2 pan);
// The zoom and pan after v wheel steps with the mouse at (mx, my); the point
// under the mouse stays fixed.
void wheel(float& zoom, ImVec2& pan, const imageRect& r, float v, float mx, float my);
// The image pixel under a screen point, truncated toward zero; false outside
// the image (or for a NaN position).
bool pixelAt(const imageRect& r, int resX, int resY, float mx, float my, int& px, int& py);
// The screen position of the centre of image pixel position (x, y).
ImVec2 screenOf(const imageRect& r, int resX, int resY, double x, double y);
// The screen rectangle of a run: at least one pixel each way.
void runRect(const imageRect& r, int resX, int resY, const analysis::Run& run, float& x0, float& y0,
             float& x1, float& y1);
// The screen rectangles that fill a shape's runs (rows in order): one per
// run, or where image rows are thinner than a screen pixel, the union of
// the runs of each screen row, so that no pixel is filled twice.
struct screenRect {
  float x0, y0, x1, y1;
};
std::vector<screenRect> runRects(const imageRect& r, int resX, int resY,
                                 const std::vector<analysis::Run>& runs);
// The zoom and pan of focus.
void focus(float& zoom, ImVec2& pan, ImVec2 canvasSize, float ppm, const slice::Printer& p,
           double x, double y, double sizeMM);
}  // namespace canvasMath

// The tooltip text of the canvas for one pixel and what is hovered there.
std::string canvasTooltip(const slice::Printer& p, int px, int py, int value,
                          const analysis::Cavity* hole, const layerMark* mark,
                          const analysis::Island* island, float minIslandArea);

// The smallest integer factor that brings both sides within the limit.
int textureScale(int resX, int resY, int limit);
// The texW × texH maximum-filtered reduction of a resX × resY image by scale.
void downscaleMax(const uint8_t* src, int resX, int resY, int scale, uint8_t* dst, int texW,
                  int texH);

// What a decode task leaves for the upload (the back buffer and the lists
// of the layer in it). Written by the one running decode task.
struct decodeSlot;

// The layer viewer of a document.
class layerViewer {
 public:
  // Decode tasks count in both groups: the document's readers of the file
  // and the application's tasks.
  layerViewer(std::shared_ptr<const slice::File> file, std::shared_ptr<taskGroup> readers,
              std::shared_ptr<taskGroup> appTasks);

  std::shared_ptr<const slice::File> f;
  std::vector<layerMark> marks;   // replaced every frame by the Layers pane
  std::shared_ptr<taskGroup> wg;  // decode tasks in flight (with the other readers of f)
  std::vector<uint8_t> front;     // the decoded image of the layer on screen
  int shown = -1;                 // layer on screen, -1 before the first upload
  std::chrono::steady_clock::time_point flash{};  // the last jump to an island or cavity
  // The focus ring shrinks for this long after a jump.
  static constexpr std::chrono::seconds kFlashTime{2};
  bool flashing(std::chrono::steady_clock::time_point now) const {
    return now >= flash && now - flash < kFlashTime;
  }
  std::vector<analysis::IslandShape> islands;                 // islands of the layer on screen
  std::atomic<std::shared_ptr<const analysis::Stats>> stats;  // read by decode tasks
  std::vector<analysis::HoleShape> holes;  // cavity cross-sections of the layer on screen
  ImVec2 canvasSize{0, 0};
  float basePPM = 0;  // 0 until the canvas was drawn once
  unsigned tex = 0;
  int texW = 0, texH = 0;
  int scale = 1;
  float zoom = 1;
  ImVec2 pan{0, 0};
  std::atomic<bool> ghost{false};
  int ghostNext = -1, ghostShown = -1;
  unsigned ghostTex = 0;
  int decodes = 0;  // decodes started (interface thread)
  // The GL texture size limit; 0 reads GL_MAX_TEXTURE_SIZE at the first upload.
  int texLimit = 0;

  // Starts decoding layer n on a background task; done gets the first error.
  void decode(int n, std::function<void(core::Status)> done);
  // Makes the decoded layer the one on screen; textures only when gl is set.
  void upload(bool gl);
  void release();
  // Blocks until no decode task of this viewer runs (from a background task).
  void wait();
  void fit();
  void zoomBy(float f);
  void focus(double x, double y, double sizeMM);
  // Draws and handles the canvas at the cursor over the available region.
  void canvas(const document& doc, bool showIslands, bool showHoles, float minIslandArea);

 private:
  unsigned newTexture();
  void send(unsigned t, const std::vector<uint8_t>& img);
  const std::vector<uint8_t>& downscale(const std::vector<uint8_t>& img);

  std::shared_ptr<taskGroup> appTasks_;
  std::shared_ptr<decodeSlot> slot_;
  std::vector<uint8_t> small_;
};

// The Layers pane of the viewport over a screen rectangle.
void paneLayers(App& app, const std::string& id, float x, float y, float w, float h);
// The layer view's keys; once per frame after the viewport's panes.
void layerKeys(App& app);

// Parts of the pane (layerpane.cpp, layerrail.cpp).
void layerCanvas(App& app, document& d, float x, float y, float w, float h);
// The layer canvas's overlays at its top: the switches from the left, the
// island and layer cards (kCardW points wide) at the right, below the
// switches when the canvas is too narrow for both in one row.
inline constexpr float kCardW = 176;
struct layerOverlays {
  float switchesRight = 0, cardsLeft = 0, cardsTop = 0;  // screen pixels
};
layerOverlays layerOverlayLayout(float x, float y, float w);
void layerCard(App& app, document& d, float right, float top);
float islandCard(App& app, document& d, float right, float top);
void zoomChip(document& d, float left, float bottom);
float zoomChipWidth();
void layerRail(App& app, document& d, float x, float y, float w, float h);

// The rail's mapping between layers and screen heights (track from B to A).
int railLayerAt(float A, float D, int N, float Y);
float railHeightOf(float A, float D, int N, int k);
// The rail's hover tooltip for layer k.
std::string railTooltip(const document& d, int k, int marks);

// The layer keys of one frame as an action.
struct layerKeyInput {
  bool up = false, right = false, down = false, left = false, pageUp = false, pageDown = false,
       home = false, end = false, f = false, i = false, g = false, n = false, shift = false;
};
enum class layerAction { none, move, fit, toggleIslands, toggleGhost, nextIsland, prevIsland };
struct layerStep {
  layerAction action = layerAction::none;
  int target = 0;  // the layer to request for move, clamped to [0, count - 1]
};
layerStep pickLayerKey(const layerKeyInput& k, int layer, int count);

}  // namespace ui
