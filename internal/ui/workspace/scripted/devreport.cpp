#include "ui/workspace/scripted/devreport.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/text.h"
#include "prep/prep.h"
#include "support/support.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"

namespace ui {

std::string reportSupportsLine(int supports, int dropped, int blocked, int close, int low,
                               int nomodel) {
  return core::Sprintf(
      "report: %d supports, %d dropped (blocked %d, close %d, low %d, nomodel %d)\n", supports,
      dropped, blocked, close, low, nomodel);
}

std::string reportIslandsLine(int islands, bool hollow, double liftMM) {
  return core::Sprintf("report: %d islands, hollow %s, lift %.1f\n", islands,
                       hollow ? "true" : "false", liftMM);
}

std::string reportIslandLine(int layer, double z, double areaMM2, double cx, double cy, double dist,
                             int why) {
  const std::string d = std::isinf(dist) ? "+Inf" : core::Sprintf("%.2f", dist);
  return core::Sprintf(
      "report: island layer %d z %.2f area %.3f mm\xC2\xB2 at %.1f,%.1f; nearest drop %s mm (why "
      "%d)\n",
      layer, z, areaMM2, cx, cy, d.c_str(), why);
}

namespace {

void print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

// The model's layer preview, when it shows the current plate and has
// statistics.
const document* currentPreview(const App& app, const meshDoc& md) {
  if (!workOf(app).preview || !workOf(app).preview->d || !workOf(app).preview->d->stats ||
      !workOf(app).preview->d->file)
    return nullptr;
  if (workOf(app).preview->key != previewKey(app, md)) return nullptr;
  return workOf(app).preview->d.get();
}

// The nearest dropped point to p and its reason; +Inf and -1 without drops.
std::pair<double, int> nearestDrop(const prep::Prepared& res, const mesh::Vec& p) {
  double best = std::numeric_limits<double>::infinity();
  int why = -1;
  if (!res.Sup) return {best, why};
  for (const support::Drop& d : res.Sup->Drops) {
    const double dist = double(d.P.Sub(p).Len());
    if (dist < best) {
      best = dist;
      why = int(d.Why);
    }
  }
  return {best, why};
}

}  // namespace

devReport& reportOf(App& app) { return roomPart<devReport>(workOf(app).scripted); }
const devReport& reportOf(const App& app) { return roomPart<devReport>(workOf(app).scripted); }

std::string reportSupports(const support::Result& sup) {
  std::array<int, 4> n{};  // NoWayDown, TooClose, TooLow, NotOnModel
  for (const support::Drop& d : sup.Drops) {
    if (int(d.Why) < 4) n[size_t(d.Why)]++;
  }
  return reportSupportsLine(int(sup.Points.size()), sup.Dropped, n[0], n[1], n[2], n[3]);
}

std::string reportText(const App& app, const meshDoc& md) {
  const document* pd = currentPreview(app, md);
  if (!md.pp.res || !pd) return "";
  const prep::Prepared& res = *md.pp.res;
  // The islands the preview lists, as every other count of this state.
  const std::vector<analysis::Island>& listed = pd->issues.shown;
  std::string out;
  if (res.Sup) out += reportSupports(*res.Sup);
  out += reportIslandsLine(int(listed.size()), md.pp.hollow, md.opt.LiftMM);
  // Island centres are in pixels of the preview's own raster (a reduced
  // one), so its pitch gives millimetres; plate y runs against image rows.
  const slice::Printer& pr = pd->file->Printer;
  const double px = pr.PixelX / 1000, py = pr.PixelY / 1000;
  const double plateH = double(pr.ResY) * py;
  for (const analysis::Island& is : listed) {
    const double z = double(is.Layer) * md.pp.layerH;
    const double cx = is.CX * px, cy = is.CY * py;
    const mesh::Vec at{float(cx), float(plateH - cy), float(z)};
    const auto [dist, why] = nearestDrop(res, at);
    out += reportIslandLine(int(is.Layer), z, is.AreaMM2, cx, cy, dist, why);
  }
  return out;
}

std::string afterFixLine(const meshDoc& md, int previewIslands) {
  const prepState& pp = md.pp;
  const int supports = pp.res && pp.res->Sup ? int(pp.res->Sup->Points.size()) : 0;
  // The count is the one the message states: the fix's own, counted at full
  // resolution, until the layer preview's count has replaced it (prepSync).
  const bool fixCount = pp.islandNote >= 0 && pp.fixLeft >= 0;
  const int islands = fixCount ? int(pp.fixLeft) : previewIslands;
  return core::Sprintf("report: after fix %d supports, %d islands; %s\n", supports, islands,
                       pp.msg.c_str());
}

void devReportStep(App& app) {
  if (!app.script.report || !workOf(app).mdoc) return;
  const std::shared_ptr<meshDoc> md = workOf(app).mdoc;
  devReport& rep = reportOf(app);
  if (!rep.done) {
    rep.frame++;
    if (rep.frame == 30) {
      runPrepare(app, md);
      app.sh.ws = workspaceTab::prepare;
      workOf(app).tool = prepTool::supports;
      app.sh.mode(workspaceTab::prepare) = viewMode::split;
    }
    if (md->pp.busy || md->pp.fixing) return;
    const std::string text = reportText(app, *md);
    if (text.empty()) return;
    rep.done = true;
    print(text);
    return;
  }
  if (rep.fix == 0 && app.script.fix) {
    rep.fix = 1;
    fixIslandsThen(app, md, nullptr);
    print("report: fixing islands\n");
    return;
  }
  if (rep.fix == 1 && !md->pp.fixing && md->pp.res) {
    const document* pd = currentPreview(app, *md);
    if (!pd) return;
    prepSync(app, *md);  // the message takes the preview's island count
    rep.fix = 2;
    print(afterFixLine(*md, previewIslands(app, *md)));
  }
}

}  // namespace ui
