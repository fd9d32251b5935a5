#include "ui/workspace/modelstats.h"

#include <algorithm>

#include "core/text.h"
#include "prep/prep.h"
#include "ui/shell/app.h"
#include "ui/workspace/job.h"
#include "ui/workspace/prepare.h"
#include "ui/workspace/stlmode.h"

namespace ui {

std::vector<figure> modelFigures(const App& app) {
  if (!app.mdoc) return {};
  const meshDoc& d = *app.mdoc;
  const prepState& pp = d.pp;
  std::vector<figure> out;
  out.push_back({core::Sprintf("%.1f mm", d.cur.M.HeightMM), "tall"});

  const double s = double(d.scale);
  double modelML = s * s * s * d.volume / 1000;
  if (pp.hollow && pp.res && pp.res->Hol) modelML -= pp.res->Hol->SavedML;
  out.push_back({core::Sprintf("%.1f ml", modelML), "model"});

  // The estimate of the orientation, until a prepared result with supports
  // matches the plate as it stands.
  double supML = std::max(0.0, d.cur.M.SupportML);
  const char* approx = "~";
  if (pp.res && pp.res->Sup && pp.resKey == prepKey(app, d)) {
    supML = pp.res->Sup->VolumeMM3 / 1000;
    approx = "";
  }
  out.push_back({core::Sprintf("%s%.1f ml", approx, supML), "supports"});

  resin::ProfilePtr r = app.resin();
  if (r && r->CostPerML() > 0)
    out.push_back(
        {core::Sprintf("%.2f %s", r->CostPerML() * (modelML + supML), r->Currency.c_str()), ""});
  return out;
}

progressReport modelJobProgress(const App& app) {
  if (!app.mdoc) return {};
  const meshDoc& d = *app.mdoc;
  const prepState& pp = d.pp;
  if (pp.busy && (!pp.job || !pp.job->active()))
    return {pp.stage, true, float(pp.prog->Fraction())};
  if (d.busy) return {"Searching orientations", true, float(d.prog->Fraction())};
  return {};
}

}  // namespace ui
