// The plan and result key of a plate object, and the per-frame sync of its
// preparation state. The key is the plan's (prep/resultkey.h) with the
// model's identity in front.
#include "ui/workspace/job/plan.h"

#include <cmath>
#include <tuple>

#include "core/text.h"
#include "prep/resultkey.h"
#include "prep/settings.h"
#include "ui/shell/app.h"
#include "ui/shell/resinsettings.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/planframe.h"

namespace ui {
namespace {

// The model's part of the key: the plan's model is built later, on a
// background task, from the loaded mesh under the shape, scale and rotation.
std::string modelKey(const meshDoc& d) {
  std::string k;
  for (float v : d.shape.M) k += core::FormatG(v) + ',';
  k += core::FormatG(d.scale) + ';';
  for (float v : d.cur.Rot().M) k += core::FormatG(v) + ',';
  return k + ';';
}

}  // namespace

const prep::Printer* preparablePrinter(const App& app) {
  return prep::FindPrinter(prep::CanonicalPrinter(app.printerName()));
}

const prep::Printer* prepSync(App& app, meshDoc& d) {
  prepState& pp = d.pp;
  if (!pp.init) pp.defaults();
  if (resin::ProfilePtr r = app.resin()) {
    if (!pp.layerHSet && !r->Presets.empty()) pp.layerH = r->Presets.front().LayerHeight;
    const std::string key = fmtKey(r->Name, pp.layerH);  // as a restored project stores it
    if (key != pp.setKey) {
      pp.set = prep::SettingsFor(r.get(), pp.layerH);
      pp.setKey = key;
    }
  }
  if (pp.res && prepKey(app, d) != pp.resKey) dropPrepared(app, d);
  // The islands left after fixing were counted at full resolution; once the
  // layer preview of the fixed result is checked, the message gives the
  // count that the island list, the Supports panel and Analyze show.
  if (pp.islandNote >= 0 && (!pp.res || pp.islandNote != pp.resGen || pp.busy)) {
    pp.islandNote = -1;
  } else if (pp.islandNote >= 0) {
    if (const int n = previewIslands(app, d); n >= 0) {
      pp.msg = islandsLeftText(n, "in the layer preview");
      pp.warn = n > 0;
      pp.islandNote = -1;
    }
  }
  return preparablePrinter(app);
}

std::string prepKey(const App& app, const meshDoc& d) {
  const auto pl = plan(app, d);
  if (!pl) return modelKey(d) + "refused:" + prep::CanonicalPrinter(app.printerName());
  return modelKey(d) + prep::ResultKey(pl->first);
}

support::Options supportOptions(const meshDoc& d) {
  const prepState& p = d.pp;
  support::Options o = support::DefaultSupport();
  o.OverhangDeg = d.opt.OverhangDeg;
  o.LiftMM = static_cast<float>(d.opt.LiftMM);
  o.MinSize = p.minSize;
  o.RaftMM = p.raft;
  o.Base = p.base;
  o.PadD = p.padD;
  if (p.custom) o.Std = p.std;
  o.Spacing = densitySpacing(p.density);
  o.OnModel = p.onModel;
  o.Braces = p.braces;
  o.ClearMM = p.clearMM;
  o.ArmMM = p.armMM;
  std::tie(o.Add, o.Remove) = supportEdits(d);
  o.Mask = d.supportMask();
  return o;
}

pm7::Settings printSettings(const meshDoc& d) { return d.pp.prof.Apply(d.pp.set); }

prep::Split split(const meshDoc& d) {
  if (!d.pp.split) return {};
  return {double(d.pp.splitCM2) * 100, 0.6, 1.2};
}

core::Result<std::pair<prep::Plan, modelBuilder>> plan(const App& app, const meshDoc& d) {
  const prep::Printer* pr = preparablePrinter(app);
  if (!pr)
    return core::Error(core::Sprintf("Quillomer can only write files for the %s so far",
                                     prep::Printers().front().Name.c_str()));
  const prepState& p = d.pp;
  prep::Plan pl;
  pl.Printer = *pr;
  pl.X = p.x;
  pl.Y = p.y;
  pl.Supports = p.supports;
  pl.NoSupport = false;
  pl.Support = supportOptions(d);
  pl.Hollow = p.hollow;
  hollow::Options h = hollow::DefaultHollow();
  h.WallMM = p.wall;
  h.HoleMM = p.hole;
  h.NoAuto = !p.autoHole;
  h.HoleAuto = p.holeAuto;
  h.Drills = drillsOnModel(d);
  h.Skip = p.noHole;
  if (p.lattice) {
    h.LatticeMM = p.latCell;
    h.StrutMM = p.latStrut;
  }
  pl.HollowOpt = std::move(h);
  pl.Settings = printSettings(d);
  pl.Split = split(d);
  resin::ProfilePtr r = app.resin();
  pl.Resin = prep::ResinFor(r.get());
  pl.Software = "Quillomer";
  pl.Version = app.host.Version;

  // The builder owns what it reads: the mesh shares its storage, the scale
  // and rotation are copies.
  modelBuilder build = [full = d.full, k = d.scale, R = d.cur.Rot()]() {
    const mesh::Mesh m = k == 1 ? full : full.Scaled(k);
    return m.Transformed(R, 0, 0, 0);
  };
  return std::make_pair(std::move(pl), std::move(build));
}

std::string defaultSlicePath(const std::string& modelPath) {
  const size_t dot = modelPath.rfind('.');
  std::string stem = modelPath;
  if (dot != std::string::npos && modelPath.find_first_of("/\\", dot) == std::string::npos)
    stem = modelPath.substr(0, dot);
  return stem + ".pm7";
}

}  // namespace ui
