#include "ui/workspace/modelstats.h"

#include <algorithm>

#include "core/text.h"
#include "prep/prep.h"
#include "ui/kit/figures.h"
#include "ui/shell/app.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"

namespace ui {

modelVolumes modelVolumesOf(const App& app, const meshDoc& d) {
  const prepState& pp = d.pp;
  modelVolumes v;
  const double s = double(d.scale);
  v.modelML = s * s * s * d.volume / 1000;
  // A result counts only while it matches the plate as it stands.
  const bool current = pp.res && pp.resKey == prepKey(app, d);
  if (current && pp.hollow && pp.res->Hol) v.modelML -= pp.res->Hol->SavedML;
  v.modelML = std::max(0.0, v.modelML);
  // The estimate of the orientation, until supports were generated for it.
  v.supportML = std::max(0.0, d.cur.M.SupportML);
  v.estimated = true;
  if (current && pp.res->Sup) {
    v.supportML = std::max(0.0, pp.res->Sup->VolumeMM3 / 1000);
    v.estimated = false;
  } else if (!pp.supports) {
    v.supportML = 0;  // switched off: the print has none
    v.estimated = false;
  }
  return v;
}

double printHeightMM(const meshDoc& d) { return std::max(0.0, double(d.placed.box[1].z)); }

modelPrint modelPrintOf(const App& app) {
  modelPrint f;
  if (!workOf(app).mdoc) return f;
  const meshDoc& d = *workOf(app).mdoc;
  const modelVolumes v = modelVolumesOf(app, d);
  f.volumeML = v.modelML + v.supportML;
  f.heightMM = printHeightMM(d);
  f.layerMM = d.pp.layerH > 0 ? d.pp.layerH : 0.05;
  f.any = true;
  return f;
}

std::vector<figure> modelFigures(const App& app) {
  if (!workOf(app).mdoc) return {};
  const meshDoc& d = *workOf(app).mdoc;
  std::vector<figure> out;
  out.push_back({fmtMM(printHeightMM(d)), "tall"});
  const modelVolumes v = modelVolumesOf(app, d);
  out.push_back({core::Sprintf("%.1f ml", v.modelML), "model"});
  out.push_back({core::Sprintf("%s%.1f ml", v.estimated ? "~" : "", v.supportML), "supports"});
  resin::ProfilePtr r = app.resin();
  if (r && r->CostPerML() > 0)
    out.push_back({fmtMoney(r->CostPerML() * (v.modelML + v.supportML), r->Currency), ""});
  return out;
}

progressReport modelJobProgress(const App& app) {
  if (!workOf(app).mdoc) return {};
  const meshDoc& d = *workOf(app).mdoc;
  const prepState& pp = d.pp;
  const std::shared_ptr<job> j = jobOf(app, d);
  if (pp.busy && (!j || !j->active())) return {pp.stage, true, float(pp.prog->Fraction())};
  if (d.busy) return {"Searching orientations", true, float(d.prog->Fraction())};
  return {};
}

}  // namespace ui
