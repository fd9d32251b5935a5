/*
 * Totals what the build plate will print and reports the progress of its background jobs. Each
 * object's resin is worked out by modelVolumesOf and summed by plateVolumesOf; modelFigures and
 * modelPrintOf both read that one sum, so their volumes and heights agree. Nothing is stored here:
 * each call reads the documents as they stand, and comparing resKey with prepKey decides whether a
 * prepared result may still be used.
 */
#include "ui/workspace/modelstats.h"

#include <algorithm>

#include "core/text.h"
#include "prep/prep.h"
#include "ui/kit/figures.h"
#include "ui/shell/app.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"

namespace ui {

modelVolumes modelVolumesOf(const App& app, const meshDoc& d) {
  const prepState& pp = d.pp;
  modelVolumes v;
  const double s = double(d.scale);
  // The scale acts on all three axes, so volume grows with its cube, and 1000 mm³ make 1 ml: a 10
  // mm cube at scale 2 gives 8 * 1000 / 1000 = 8 ml.
  v.modelML = s * s * s * d.volume / 1000;
  // A result counts only while it matches the plate as it stands.
  const bool current = pp.res && pp.resKey == prepKey(app, d);
  // Testing current first also guards the dereference of pp.res, which may be null.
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

plateVolumes plateVolumesOf(const App& app) {
  plateVolumes t;
  std::vector<meshDocPtr> objects = workOf(app).plate;
  // objects is a copy of the plate's list, so adding the selected model here leaves the plate
  // itself unchanged.
  if (objects.empty() && workOf(app).mdoc) objects.push_back(workOf(app).mdoc);
  for (const meshDocPtr& d : objects) {
    if (!d) continue;
    const modelVolumes v = modelVolumesOf(app, *d);
    t.objects++;
    t.modelML += v.modelML;
    t.supportML += v.supportML;
    t.estimated = t.estimated || v.estimated;
    t.heightMM = std::max(t.heightMM, printHeightMM(*d));
  }
  return t;
}

modelPrint modelPrintOf(const App& app) {
  modelPrint f;
  if (!workOf(app).mdoc) return f;
  const meshDoc& d = *workOf(app).mdoc;
  const plateVolumes t = plateVolumesOf(app);
  f.volumeML = t.modelML + t.supportML;
  f.heightMM = t.heightMM;
  // A layer height that is not set (0 or less) falls back to 0.05 mm.
  f.layerMM = d.pp.layerH > 0 ? d.pp.layerH : 0.05;
  f.any = true;
  return f;
}

std::vector<figure> modelFigures(const App& app) {
  if (!workOf(app).mdoc) return {};
  const plateVolumes t = plateVolumesOf(app);
  std::vector<figure> out;
  if (t.objects > 1) out.push_back({core::Sprintf("%d", t.objects), "objects"});
  out.push_back({fmtMM(t.heightMM), "tall"});
  out.push_back({core::Sprintf("%.1f ml", t.modelML), t.objects > 1 ? "models" : "model"});
  out.push_back({core::Sprintf("%s%.1f ml", t.estimated ? "~" : "", t.supportML), "supports"});
  resin::ProfilePtr r = app.resin();
  // Without a resin profile, or with one that has no price, the cost figure is left out instead of
  // showing zero.
  if (r && r->CostPerML() > 0)
    out.push_back({fmtMoney(r->CostPerML() * (t.modelML + t.supportML), r->Currency), ""});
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
