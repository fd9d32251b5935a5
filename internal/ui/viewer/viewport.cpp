#include "ui/viewer/viewport.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "prep/prep.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/shell.h"
#include "ui/viewer/document.h"
#include "ui/viewer/layerview.h"
#include "ui/viewer/voxelcanvas.h"
#include "ui/workspace/meshview.h"
#include "ui/workspace/prepare.h"
#include "ui/workspace/prepstate.h"
#include "ui/workspace/preview.h"
#include "ui/workspace/stlmode.h"

namespace ui {

std::array<bool, 3> modesFor(bool hasModel, const std::string& printer) {
  if (!hasModel) return {true, true, true};
  const bool layers = prep::FindPrinter(prep::CanonicalPrinter(printer)) != nullptr;
  return {true, layers, layers};
}

std::array<bool, 3> modesEnabled(const App& app) {
  return modesFor(app.mdoc != nullptr, app.printerName());
}

splitWidths splitOf(float w) {
  const float o = std::floor(w / 2);
  return {o, w - o};
}

std::string emptyPaneText(bool hasModel, const std::string& previewErr, float fraction) {
  if (!hasModel) return "No file";
  if (!previewErr.empty()) return previewErr;
  return core::Sprintf("Slicing a preview of the layers... %.0f%%", double(fraction) * 100);
}

namespace {

// The plate's layer preview of the selected model, or none.
const previewState* previewOf(const App& app) { return app.mdoc ? app.mdoc->pv.get() : nullptr; }

}  // namespace

void emptyPane(App& app, float x, float y, float w, float h) {
  const previewState* pv = previewOf(app);
  const std::string text = emptyPaneText(app.mdoc != nullptr, pv ? pv->err : std::string(),
                                         pv ? float(pv->prog->Fraction()) : 0.0f);
  drawTextCentered(dl(), fontRegular, text, 13, x, y, x + w, y + h, colMuted);
}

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
  } else if (pv->key != previewKey(app, *app.mdoc)) {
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

void syncCore(App& app, meshDoc& m, float z) {
  const prepState& pp = m.pp;
  const std::shared_ptr<const hollow::Result> hol = pp.res ? pp.res->Hol : nullptr;
  const bool shown = z < 1e8f && hol && !hol->Cavities.empty() && prepKey(app, m) == pp.resKey;
  if (!shown) {
    if (m.view.coreOn) {
      m.view.setCore(nullptr, 0, 0, 0, 0, 0);
      m.view.coreKey.clear();
    }
    return;
  }
  // The result is identified by the key it was prepared for (a live result
  // is held here, so its address is not reused while the key matches).
  const std::string key = core::Sprintf("%s|%p|%.4f", pp.resKey.c_str(),
                                        static_cast<const void*>(hol.get()), double(z));
  if (key == m.view.coreKey) return;
  m.view.coreKey = key;
  const hollow::CoreLayer c = hol->CoreSlice(z - 0.01f);
  m.view.setCore(c.Mask.empty() ? nullptr : c.Mask.data(), c.NX, c.NY, c.Voxel, c.Origin[0],
                 c.Origin[1]);
}

void pane3D(App& app, const std::string& id, bool split, float x, float y, float w, float h) {
  region(
      id,
      [&] {
        if (app.mdoc && app.sh.ws == 0) {
          modelCanvas(app, *app.mdoc, split, x, y, w, h);
          return;
        }
        const previewState* pv = previewOf(app);
        std::shared_ptr<document> d = app.doc ? app.doc : (pv ? pv->d : nullptr);
        if (d) {
          volumeCanvas(app, *d, split, x, y, w, h);
        } else {
          emptyPane(app, x, y, w, h);
        }
      },
      x, y, w, h, colCanvas, 0, 0);
}

void viewport(App& app, const char* id, float x, float y, float w, float h) {
  const float H = px(48);
  const int ws = std::clamp(app.sh.ws, 0, 2);
  int& mode = app.sh.vmodes[size_t(ws)];
  const std::array<bool, 3> on = modesEnabled(app);
  if (mode < 0 || mode > 2 || !on[size_t(mode)]) mode = mode3D;

  region(
      std::string("##vh") + id,
      [&] {
        edge(ImVec2(x, y + H - 0.5f), ImVec2(x + w, y + H - 0.5f));
        const ImVec2 sw(x + (w - px(220)) / 2, y + (H - px(30)) / 2);
        ImGui::SetCursorScreenPos(sw);
        const segResult r = segmented("##vmode", {"3D", "Layers", "Split"}, mode,
                                      {!on[0], !on[1], !on[2]}, 220, 30);
        if (r.changed && r.index >= 0) mode = r.index;
        // Over a disabled segment no item counts as hovered: test the area.
        const bool overSwitch =
            ImGui::IsWindowHovered() &&
            ImGui::IsMouseHoveringRect(sw, ImVec2(sw.x + px(220), sw.y + px(30)), false);
        if (!on[1] && overSwitch) {
          const auto& printers = prep::Printers();
          const std::string name = printers.empty() ? std::string() : printers.front().Name;
          ImGui::SetTooltip(
              "%s", ("The layer preview needs a printer Quillomer can slice for (" + name + ").")
                        .c_str());
        }
        previewStatus(app, x + w - px(12), y + H / 2);
      },
      x, y, w, H, colCanvas, 0, 0);

  const float py = y + H, ph = std::max(1.0f, h - H);
  switch (mode) {
    case mode3D:
      pane3D(app, std::string("##p3d") + id, false, x, py, w, ph);
      break;
    case modeLayers:
      paneLayers(app, std::string("##play") + id, x, py, w, ph);
      break;
    default: {
      const splitWidths s = splitOf(w);
      pane3D(app, std::string("##ps3d") + id, true, x, py, s.left, ph);
      paneLayers(app, std::string("##pslay") + id, x + s.left, py, s.right, ph);
      edge(ImVec2(x + s.left + 0.5f, py), ImVec2(x + s.left + 0.5f, py + ph));
      break;
    }
  }
  layerKeys(app);
}

}  // namespace ui
