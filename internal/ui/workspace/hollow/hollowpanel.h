// The Hollow tool of the Prepare workspace: the panel that edits a model's
// hollowing settings, starts the hollow-and-holes preparation and reads its
// result back (resin use solid and hollow, the cavities and whether each
// drains, the layer check of the plate's preview), with fix buttons under
// each warning. Drawn by the tool panel column on the interface thread.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "hollow/hollow.h"
#include "resin/resin.h"
#include "slice/slice.h"

namespace ui {

struct App;
struct meshDoc;

// The solid resin volume of the model, ml: volume × scale³ / 1000.
double solidML(const meshDoc& d);

// Drains, vents and the largest hole diameter of one cavity.
struct cavityHoles {
  int drains = 0, vents = 0;
  float maxD = 0;  // mm; 0 without holes
  int holes() const { return drains + vents; }
};
// Per cavity of the result, from its holes in list order: a hole counts as a
// drain when it is one, or when it was placed by hand and its cavity has no
// drain yet; every other hole is a vent.
std::vector<cavityHoles> cavityHoleCounts(const hollow::Result& hol);
// Cavity indices, sealed ones first, then the larger first (stable).
std::vector<int> cavityOrder(const hollow::Result& hol, const std::vector<cavityHoles>& counts);

// The resin table: column headers, and per row a label and one value per
// header.
struct resinTable {
  std::vector<std::string> heads;
  struct line {
    std::string label;
    std::vector<std::string> values;
  };
  std::vector<line> rows;
};
// Solid, and hollow when hol is given (solid less the saved resin, never
// below 0); weight and cost rows only when the profile gives them.
resinTable resinRows(double solid, const hollow::Result* hol, const resin::Profile* profile);
// "Saves %.1f ml (%.0f%%)", with the cost of the saved resin when known, as
// a format text (the percent sign doubled once more).
std::string savesText(double savedML, double solid, const resin::Profile* profile);

// The drainage banner of the cavity list: kind (0 info, 1 warning, 2 ok)
// and text.
struct drainBanner {
  int kind = 0;
  std::string text;
};
drainBanner drainageBanner(int sealed, int single);
// The pockets the layer preview's cavity list shows (the cavities past its
// volume filter, the ones "Show me" steps through), by kind; of them, those
// that lie wholly below the model's underside, in its supports' base.
struct layerPockets {
  int traps = 0, cups = 0;          // all listed
  int baseTraps = 0, baseCups = 0;  // of those, below the underside
  int inModel() const { return traps + cups - baseTraps - baseCups; }
  int inBase() const { return baseTraps + baseCups; }
};
layerPockets countPockets(const std::vector<analysis::Cavity>& all, const std::vector<int>& listed,
                          const std::vector<slice::Layer>& layers, double bottomMM);
// The layer check's warning for the pockets, naming the layer preview it
// counts in and telling the pockets in the model from those in the
// supports' base; empty when there are none.
std::string layerCheckText(const layerPockets& p);
// The first layer whose Z is at least z (layers sorted by Z), else the
// last; -1 without layers.
int layerAtOrAbove(const std::vector<slice::Layer>& layers, double z);

// The panel; drawn while the Hollow tool is chosen.
void hollowPanel(App& app, meshDoc& doc);
// The "Resin for the model" block; hol may be none.
void resinUse(App& app, meshDoc& doc, const hollow::Result* hol);
// The cavity list with its banners and fixes.
void hollowCavities(App& app, meshDoc& doc, const hollow::Result& hol);
// The layer check of the plate's preview, when it is current.
void layerTraps(App& app, meshDoc& doc);
// Aims the view and the layer preview at cavity c of the result.
void showCavity(App& app, meshDoc& doc, const hollow::Cavity& c);

}  // namespace ui
