// The viewer's side of the plate being prepared: the layer preview's
// markers of support points left without a support, the preview layer at a
// model height, the note shown while the preview has no supports, the island
// markers over the model view and aiming the model view at an island.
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
#include "ui/workspace/meshview.h"
#include "ui/workspace/prepare.h"
#include "ui/workspace/prepstate.h"
#include "ui/workspace/preview.h"
#include "ui/workspace/state.h"
#include "ui/workspace/stlmode.h"
#include "ui/workspace/views.h"

namespace ui {
namespace {

// The plate's preview document is the document d.
bool isPreviewOf(const App& app, const document& d) {
  const previewState* pv = workOf(app).preview.get();
  return pv && pv->d && pv->d.get() == &d;
}

// The world point of an island of the preview, in the model view's frame.
glm::vec3 islandWorld(const App& app, const meshDoc& md, const document& pd,
                      const analysis::Island& is) {
  const slice::File& f = *pd.file;
  const slice::Layer& L = f.Layers[size_t(std::clamp<int64_t>(is.Layer, 0, f.LayerCount() - 1))];
  return glm::vec3(float((is.CX + 0.5) * f.Printer.PixelX / 1000),
                   float((f.Printer.ResY - is.CY - 0.5) * f.Printer.PixelY / 1000),
                   float(L.Z + L.Thickness / 2 - workOf(app).preview->bottom + md.placed.lift));
}

}  // namespace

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
  if (!isPreviewOf(app, d) || !md.pp.res || !md.pp.res->Sup) return out;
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
  if (!workOf(app).mdoc || !isPreviewOf(app, d)) return false;
  return !preparedCurrent(app, *workOf(app).mdoc);
}

void aimModelAtIsland(App& app, const document& d, const analysis::Island& is) {
  if (!workOf(app).mdoc || app.sh.ws != workspaceTab::prepare) return;
  meshDoc& md = *workOf(app).mdoc;
  if (!isPreviewOf(app, d)) return;
  viewOf(app, md).target = islandWorld(app, md, d, is);
  viewOf(app, md).dist = std::min(viewOf(app, md).dist, 120.0f);
  viewOf(app, md).dirty = true;
}

void islandMarkersModel(App& app, meshDoc& md, bool hover, float ox, float oy) {
  if (!workOf(app).preview || !workOf(app).preview->d ||
      previewKey(app, md) != workOf(app).preview->key)
    return;
  std::shared_ptr<document> pd = workOf(app).preview->d;
  const issueView& iv = pd->issues;
  meshView& v = viewOf(app, md);
  ImDrawList* d = dl();
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const ImU32 col = u32(colIslandFill), faint = u32(ImVec4(1.0f, 0.35f, 0.30f, 0.35f));
  int hovered = -1;
  for (size_t i = 0; i < iv.shown.size(); i++) {
    const glm::vec3 w = islandWorld(app, md, *pd, iv.shown[i]);
    if (v.cut > 0 && v.cut < 1e8f && w.z > v.cut + 0.05f) continue;  // above the cut plane
    const screenPoint sp = v.project(w);
    if (!sp.ok) continue;
    const ImVec2 c(sp.x + ox, sp.y + oy);
    if (v.visibleAt(sp.x, sp.y, 1.5f, w)) {
      d->AddCircleFilled(c, px(4), col);
      d->AddCircle(c, px(8), col, 0, px(2));
    } else {
      d->AddCircle(c, px(6), faint, 0, px(1));
    }
    if (int(i) == iv.selected) d->AddCircle(c, px(13) + px(3) * pulse(), u32(colFocus), 0, px(2));
    const float dx = mouse.x - c.x, dy = mouse.y - c.y;
    if (hover && dx * dx + dy * dy < px(9) * px(9)) hovered = int(i);
  }
  if (hovered < 0) return;
  const analysis::Island& is = iv.shown[size_t(hovered)];
  const slice::File& f = *pd->file;
  const double z =
      is.Layer >= 0 && size_t(is.Layer) < f.Layers.size() ? f.Layers[size_t(is.Layer)].Z : 0.0;
  ImGui::SetTooltip(
      "Island %d/%d: starts in mid-air\nlayer %lld, Z %.2f mm, %.2f mm\xC2\xB2\nclick to go to it",
      hovered + 1, int(iv.shown.size()), (long long)is.Layer + 1, z, is.AreaMM2);
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) gotoIsland(app, hovered);
}

}  // namespace ui
