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
#include "ui/viewer/documents.h"
#include "ui/viewer/layerview.h"
#include "ui/viewer/voxelcanvas.h"

namespace ui {

std::array<bool, 3> modesFor(bool hasModel, const std::string& printer) {
  if (!hasModel) return {true, true, true};
  const bool layers = prep::FindPrinter(prep::CanonicalPrinter(printer)) != nullptr;
  return {true, layers, layers};
}

std::array<bool, 3> modesEnabled(const App& app) {
  return modesFor(app.model(), app.printerName());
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

void emptyPane(App& app, float x, float y, float w, float h) {
  const std::string text =
      emptyPaneText(app.model(), app.rooms->previewError(app), app.rooms->previewFraction(app));
  drawTextCentered(dl(), fontRegular, text, 13, x, y, x + w, y + h, colMuted);
}

void pane3D(App& app, const std::string& id, bool split, float x, float y, float w, float h) {
  region(
      id,
      [&] {
        if (app.model() && app.sh.ws == workspaceTab::prepare) {
          app.rooms->modelCanvas(app, split, x, y, w, h);
          return;
        }
        if (const std::shared_ptr<document> d = currentDoc(app)) {
          volumeCanvas(app, *d, split, x, y, w, h);
        } else {
          emptyPane(app, x, y, w, h);
        }
      },
      x, y, w, h, colCanvas, 0, 0);
}

void viewport(App& app, const char* id, float x, float y, float w, float h) {
  const float H = px(48);
  viewMode& mode = app.sh.mode();
  const std::array<bool, 3> on = modesEnabled(app);
  if (!on[size_t(mode)]) mode = viewMode::view3D;

  region(
      std::string("##vh") + id,
      [&] {
        edge(ImVec2(x, y + H - 0.5f), ImVec2(x + w, y + H - 0.5f));
        const ImVec2 sw(x + (w - px(220)) / 2, y + (H - px(30)) / 2);
        ImGui::SetCursorScreenPos(sw);
        const segResult r = segmented("##vmode", {"3D", "Layers", "Split"}, int(mode),
                                      {!on[0], !on[1], !on[2]}, 220, 30);
        if (r.changed && r.index >= 0 && r.index < 3) mode = viewMode(r.index);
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
        app.rooms->previewStatus(app, x + w - px(12), y + H / 2);
      },
      x, y, w, H, colCanvas, 0, 0);

  const float py = y + H, ph = std::max(1.0f, h - H);
  switch (mode) {
    case viewMode::view3D:
      pane3D(app, std::string("##p3d") + id, false, x, py, w, ph);
      break;
    case viewMode::layers:
      paneLayers(app, std::string("##play") + id, x, py, w, ph);
      break;
    case viewMode::split: {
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
