// The layer preview's status in the viewport's header strip.
#include <imgui.h>

#include <algorithm>

#include "core/text.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {

// The plate's layer preview of the selected model, or none.
const previewState* previewOf(const App& app) {
  return workOf(app).mdoc ? workOf(app).preview.get() : nullptr;
}

}  // namespace

void previewStatus(App& app, float right, float cy) {
  const previewState* pv = previewOf(app);
  if (!pv || (!pv->busy && !pv->d && pv->err.empty())) return;
  std::string text;
  ImVec4 col = colMuted;
  if (pv->busy) {
    text = core::Sprintf("Slicing preview %.0f%%", pv->prog->Fraction() * 100);
  } else if (!pv->err.empty()) {
    text = "Preview failed";
    col = colWarn;
  } else if (!pv->d->stats) {
    text = core::Sprintf("Checking layers %.0f%%", pv->d->prog->Fraction() * 100);
  } else if (pv->key != previewKey(app, *workOf(app).mdoc)) {
    text = "Preview out of date";
  }
  if (text.empty()) return;
  const ImVec2 ts = textSize(fontRegular, text, 12);
  const float x0 = right - ts.x, y0 = cy - ts.y / 2;
  drawText(dl(), fontRegular, text, 12, x0, y0, col);
  if (!pv->busy && !pv->err.empty()) {
    ImGui::SetCursorScreenPos(ImVec2(x0, y0));
    ImGui::InvisibleButton("##pverr", ImVec2(std::max(1.0f, ts.x), std::max(1.0f, ts.y)));
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", pv->err.c_str());
  }
}

}  // namespace ui
