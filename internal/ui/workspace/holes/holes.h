// The Holes tool of the Prepare workspace: its panel with the list of drilled
// and hand-placed holes, placing a hole where the user clicks the model, the
// numbered hole markers over the model view, and the texts the panel shows.
// The tool panel column and the model canvas call it on the interface
// thread; the hollow panel shares the per-frame re-run helper.
#pragma once

#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

#include "hollow/hollow.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/perobject.h"

namespace ui {

struct meshDoc;

// The holes tool's part of the workspace: placing holes by a click on the
// selected object, and the holes' numbers shown on the model view.
struct holesState final : roomState {
  selectedOnly<bool> placing;  // a click on the selected model places a hole
  bool numbers = false;        // every hole's number shows at its opening
};
holesState& holesOf(App& app);
const holesState& holesOf(const App& app);

// One row of the hole list.
struct holeRow {
  int num = 0;       // 1-based number in the result's hole list; 0 not drilled yet
  float size = 0;    // diameter, mm
  std::string kind;  // "drain", "vent" or "placed"
  std::string cav;   // "cavity %d" (1-based) or empty
  std::string state;
  ImVec4 stCol{0, 0, 0, 0};
  int auto_ = -1;  // index of an automatic hole in the result's hole list, else -1
  int drill = -1;  // index into the hand-placed drills, else -1
};

// The hole list: the result's holes (when hol is given), then every drill no
// drilled hole refers to.
std::vector<holeRow> holeRows(const hollow::Result* hol, const std::vector<hollow::Drill>& drills);

// A banner: kind (0 info, 1 warning, 2 ok) and text.
struct bannerText {
  int kind = 0;
  std::string text;
};
// The banners of the Holes panel for a hollowing result; autoHoles: the
// automatic drain and vent are on (a sealed cavity is then one they found
// no way out of, and turning them on is not offered).
std::vector<bannerText> holeBanners(const hollow::Result& hol, bool autoHoles);
// The "Put back" link for n removed automatic holes.
std::string putBackLabel(size_t n);

// The panel; drawn while the Holes tool is chosen.
void holesPanel(App& app, meshDoc& doc);
// The "Holes" list with its remove buttons and the "Put back" link.
void holeList(App& app, meshDoc& doc);
// Places a hole where the mouse ray meets the model (canvas corner x, y).
void placeHole(App& app, meshDoc& doc, float x, float y);
// The numbered markers at the holes' openings (canvas corner x, y).
void holeMarkers(App& app, meshDoc& doc, float x, float y);

// The plate document behind doc, for starting runs; none when it left the
// plate.
std::shared_ptr<meshDoc> docPtr(const App& app, const meshDoc& doc);
// Re-runs the preparation with no save path, hollowing and holes only.
void rerunHoles(App& app, meshDoc& doc);

// The scripted-start keywords "drilled", "lattice" and "hollowrun"; false
// for any other word.
bool holeKeyword(App& app, const std::string& w);

}  // namespace ui
