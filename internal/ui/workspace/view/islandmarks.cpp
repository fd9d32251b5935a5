#include "ui/workspace/view/islandmarks.h"

#include <imgui.h>

#include <algorithm>
#include <memory>

#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/issues.h"
#include "ui/viewer/layerview.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/job/previewmarks.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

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

void aimModelAtIsland(App& app, const document& d, const analysis::Island& is) {
  if (!workOf(app).mdoc || app.sh.ws != workspaceTab::prepare) return;
  meshDoc& md = *workOf(app).mdoc;
  if (!isPlatePreview(app, d)) return;
  meshView& v = viewOf(app, md);
  v.target = islandWorld(app, md, d, is);
  v.dist = std::min(v.dist, 120.0f);
  v.dirty = true;
}

void islandMarkersModel(App& app, meshDoc& md, bool hover, float ox, float oy) {
  const previewState* pv = workOf(app).preview.get();
  if (!pv || !pv->d || previewKey(app, md) != pv->key) return;
  std::shared_ptr<document> pd = pv->d;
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
    if (int(i) == iv.selected)
      d->AddCircle(c, px(13) + px(3) * pulse(&iv, int(i)), u32(colFocus), 0, px(2));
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
