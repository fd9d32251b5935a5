// The small widgets that the canvases (the layer canvas, the voxel view and
// the model canvas) draw over their image: a container that takes the mouse
// before the canvas beneath it, a text chip, the camera preset row, check
// toggles, a colour legend, a hint line, a height ruler, the footprint of
// an object on the plate and a dashed line; and the camera preset table
// that the 3D views share. Drawn on the interface thread.
#pragma once

#include <imgui.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/fonts.h"

namespace ui {

// One part of a chip.
struct overlayText {
  std::string s;
  ImVec4 col{1, 1, 1, 1};
  Font f = nullptr;  // none: the current font
};

struct legendItem {
  ImVec4 col{1, 1, 1, 1};
  std::string label;
};

// A world point (mm, Z up) to pixels from the canvas's top-left corner; ok
// is false when the point is behind the camera.
struct projected {
  bool ok = false;
  float x = 0, y = 0;
};
using projection = std::function<projected(const std::array<float, 3>&)>;

// The camera presets of the 3D views: labels in order, angles in radians.
struct cameraPreset {
  const char* label;
  float yaw, pitch;
};
inline constexpr std::array<cameraPreset, 5> kCameraPresets{{
    {"Iso", -0.9f, 0.45f},
    {"Front", -1.5707964f, 0.05f},
    {"Side", 0.0f, 0.05f},
    {"Top", -1.5707964f, 1.55f},
    {"Below", -1.5707964f, -1.2f},
}};
// The preset of an index; any index other than 1 to 4 gives "Iso".
const cameraPreset& presetAt(int index);

// A child window at the cursor, w × h pixels, without background or
// scrolling, that runs the body; it takes the mouse before the canvas.
void overlayChild(const std::string& id, const std::function<void()>& body, float w, float h);

// A chip of text parts separated by " · " at (x, y), at most maxW pixels
// wide: parts that do not fit are dropped from the end and the last one kept
// is shortened with an ellipsis; a shortened chip shows its whole text in a
// tooltip under the pointer. Draws only.
void overlayLabel(const std::string& id, const std::vector<overlayText>& parts, float x, float y,
                  float maxW = 1e9f);
// Its full width in pixels.
float overlayLabelWidth(const std::vector<overlayText>& parts);
// The parts as they fit in maxW pixels (see overlayLabel).
std::vector<overlayText> fitOverlayLabel(const std::vector<overlayText>& parts, float maxW);
// The width of the camera preset row.
float viewPresetsWidth();

struct presetClick {
  int index = -1;
  bool clicked = false;
};
// The camera preset row, right edge x, top y, w pixels wide (0: its full
// width); its labels take more rows where they do not fit.
presetClick viewPresets(const std::string& id, float right, float top, float w = 0);
// The height of that row at width w.
float viewPresetsHeight(float w);

// The top of a canvas w × h at (x, y): the name chip at the left and the
// camera presets at the right, side by side where both fit, else the
// presets under the chip; the presets no wider than the canvas, and left
// out of a canvas too short for them (the camera still turns by dragging).
struct topOverlays {
  float chipMaxW = 0;  // the chip's widest
  bool presets = true;
  float presetsTop = 0, presetsW = 0;
  float below = 0;  // where what comes under the presets starts
};
topOverlays topOverlayLayout(float x, float y, float w, float h);

// A check toggle chip, right edge x, top y; true when flipped this frame.
// The last item afterwards covers the toggle, for a tooltip.
bool overlayToggle(const std::string& id, const std::string& label, bool& flag, float right,
                   float top);
// A tooltip on the last item even while an overlay child lies over it (as
// over a toggle's own item).
void overlayTooltip(const std::string& text);
// Its width in pixels.
float overlayToggleWidth(const std::string& label);

// A row of colour swatches with labels, left x, bottom y.
void legend(const std::string& id, const std::vector<legendItem>& items, float x, float bottom);

// A centred hint at the bottom of a canvas; left out when it does not fit
// beside the other overlays (wider than w − 320 × scale). clearRight: the right edge (screen x) of
// what stands at the canvas's bottom left (a legend, a zoom chip); a hint that would touch it moves
// up one row, above it.
void hintBar(const std::string& text, float x, float y, float w, float h, float clearRight = 0);
// Where hintBar puts its text of size sz: the top-left corner.
ImVec2 hintPlace(ImVec2 sz, float x, float y, float w, float h, float clearRight);
// The width of a legend of these items.
float legendWidth(const std::vector<legendItem>& items);
bool hintFits(float textW, float w);

// A dashed line of dashes and gaps in pixels.
void dashed(ImDrawList* d, const ImVec4& col, ImVec2 a, ImVec2 b, float dash, float gap);
// The dash segments (start and end distances) along a line of length L.
std::vector<std::pair<float, float>> dashSegments(float L, float dash, float gap);

// The height ruler beside an object's box (mm, Z up) and its lift; its
// height chip at the top only with showLabel (a drag's own size label at
// the pointer takes its place).
void ruler(const projection& proj, float x, float y, float w, float h, float liftMM,
           const std::array<float, 3>& boxMin, const std::array<float, 3>& boxMax,
           bool showLabel = true);
// The ruler's tick step (mm) for a ruler of pixelsPerMM on screen.
float rulerStep(float pixelsPerMM);
// Tick heights of a ruler of step J up to top (ends excluded) and whether
// each is a long one.
std::vector<std::pair<float, bool>> rulerTicks(float top, float J);

// The footprint of an object's box on the plate, with dashed lines up to its
// underside when it is lifted.
void footprint(const projection& proj, float x, float y, float w, float h,
               const std::array<float, 3>& boxMin, const std::array<float, 3>& boxMax);

}  // namespace ui
