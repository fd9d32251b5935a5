#include "ui/workspace/job/previewmarks.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/issues.h"
#include "ui/viewer/layerview.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/state.h"

namespace ui {

bool isPlatePreview(const App& app, const document& d) {
  const previewState* pv = workOf(app).preview.get();
  return pv && pv->d && pv->d.get() == &d;
}

const char* dropShortText(int why) {
  switch (why) {
    case 0:
      return "no way down and no room to stand on the model";
    case 1:
      return "less than 0.3 mm above the model, prints joined to it";
    case 2:
      return "too close to the base for a support";
    case 3:
      return "no way down to the base, and supports may not stand on the model";
    case 4:
      return "its support would stand past the edge of the printing area";
    case 5:
      return "an island point whose support would stand in a drain hole";
    case 6:
      return "an island point in a region removed by hand";
    default:
      return "";
  }
}

int previewLayerAt(const App& app, const meshDoc& md, float z) {
  const previewState* pv = workOf(app).preview.get();
  if (!pv || !pv->d || pv->d->file->Layers.empty()) return -1;
  const std::vector<slice::Layer>& layers = pv->d->file->Layers;
  const double h = double(z) - md.placed.lift + pv->bottom;
  auto it = std::lower_bound(layers.begin(), layers.end(), h,
                             [](const slice::Layer& l, double v) { return l.Z + l.Thickness < v; });
  return it == layers.end() ? -1 : int(it - layers.begin());
}

bool preparedCurrent(App& app, const meshDoc& md) {
  return md.pp.res && prepKey(app, md) == md.pp.resKey;
}

std::vector<layerMark> dropMarks(App& app, const document& d) {
  std::vector<layerMark> out;
  if (app.sh.ws != workspaceTab::prepare || !workOf(app).mdoc) return out;
  const meshDoc& md = *workOf(app).mdoc;
  if (!isPlatePreview(app, d) || !md.pp.res || !md.pp.res->Sup) return out;
  if (!preparedCurrent(app, md)) return out;
  const slice::Printer& P = d.file->Printer;
  for (const support::Drop& dr : md.pp.res->Sup->Drops) {
    if (dr.Why == support::TooClose) continue;  // prints joined to the model: no warning
    const int layer = previewLayerAt(app, md, dr.P.Z);
    if (layer < 0) continue;
    layerMark m;
    m.layer = layer;
    m.x = dr.P.X / (P.PixelX / 1000) - 0.5;
    m.y = P.ResY - dr.P.Y / (P.PixelY / 1000) - 0.5;
    m.tip = std::string("No support here: ") + dropShortText(int(dr.Why));
    out.push_back(std::move(m));
  }
  return out;
}

bool previewWithoutSupports(App& app, const document& d) {
  if (!workOf(app).mdoc || !isPlatePreview(app, d)) return false;
  return !preparedCurrent(app, *workOf(app).mdoc);
}

}  // namespace ui
