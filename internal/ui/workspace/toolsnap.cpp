/*
 * Gathers the current tool settings into one record for the preferences, and puts the shell's part
 * of a stored record back. toolPrefsNow reads the model's preparation state and orientation
 * options plus the app's brush and view state; applyToolSettings restores only the latter two.
 */
#include "ui/workspace/toolsnap.h"

#include "ui/shell/app.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/view/views.h"

namespace ui {

supportCustom customPrefs(const prepState& p) {
  if (!p.custom) return {};
  // Filled by position, so the order must match the fields of supportCustom.
  return {p.std.TipD, p.std.TipLen, p.std.ShaftD, p.padD, p.raft};
}

toolPrefs toolPrefsNow(const App& app, const meshDoc& d) {
  const prepState& p = d.pp;
  toolPrefs t;
  t.Saved = true;
  t.Supports = p.supports;
  t.Density = p.density;
  // Stored one above the index: Light, Middle and Heavy become 1, 2 and 3.
  t.Preset = p.minSize + 1;
  t.Base = p.base == support::BasePads ? "pads" : "raft";
  t.Custom = customPrefs(p);
  t.OnModel = p.onModel;
  t.Braces = p.braces;
  t.ClearMM = p.clearMM != 1.2f ? p.clearMM : 0;
  // A reach of 0 is a real setting ("never"), so the default is marked by absence, not by 0 as for
  // the clearance.
  if (p.armMM != 12.0f) t.ArmMM = p.armMM;
  t.LiftMM = d.opt.LiftMM;
  t.Overhang = d.opt.OverhangDeg;
  t.Hollow = p.hollow;
  t.Wall = p.wall != 1.5f ? p.wall : 0;
  t.Hole = p.hole;
  t.AutoHole = p.autoHole;
  t.HoleSet = !p.holeAuto;
  t.Lattice = p.lattice;
  t.LatCell = p.latCell;
  t.LatStrut = p.latStrut;
  t.LayerH = p.layerHSet ? p.layerH : 0;
  t.Profile = p.prof;
  t.Split = p.split;
  t.SplitCM2 = p.splitCM2;
  const brushState& b = paintOf(app).brush;
  t.BrushRadius = b.radius;
  t.BrushClass = b.cls;
  t.BrushFill = b.fill;
  t.BrushSharp = b.sharp;
  t.TiltStep = viewStateOf(app).tiltStep;
  t.FreeScale = !viewStateOf(app).uniform;
  return t;
}

void applyToolSettings(App& app) {
  const toolPrefs t = decodeToolPrefs(app.prefs.Tools);
  if (!t.Saved) return;
  brushState& bs = paintOf(app).brush;
  // The current brush is passed in as the fallback for stored values that cannot be used.
  const brushPrefs b = savedBrush(t, {bs.radius, bs.cls, bs.fill, bs.sharp});
  bs.radius = b.radius;
  bs.cls = b.cls;
  bs.fill = b.fill;
  bs.sharp = b.sharp;
  // Only steps 0 to 3 are valid; another value leaves the current one.
  if (t.TiltStep >= 0 && t.TiltStep < 4) viewStateOf(app).tiltStep = t.TiltStep;
  viewStateOf(app).uniform = !t.FreeScale;
}

}  // namespace ui
