#include "ui/dialogs/about.h"

#include <imgui.h>

#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"

namespace ui {

std::string versionText(const std::string& hostVersion) {
  return hostVersion.empty() ? "dev" : hostVersion;
}

std::string toolchainText() {
#if defined(__clang__)
  return std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
  return std::string("GCC ") + __VERSION__;
#elif defined(_MSC_VER)
  return "MSVC " + std::to_string(_MSC_FULL_VER);
#else
  return "unknown compiler";
#endif
}

namespace {

void aboutBody(App& app) {
  const ImVec2 o = ImGui::GetCursorScreenPos();
  ImDrawList* d = dl();
  icLogo(d, u32(colLink), o.x, o.y, px(36));
  const ImVec2 ns = textSize(fontSemiBold, "Quillomer", 15);
  drawText(d, fontSemiBold, "Quillomer", 15, o.x + px(50), o.y + (px(36) - ns.y) / 2, colText);
  ImGui::Dummy(ImVec2(1, px(44)));
  statRow("Version", versionText(app.host.Version), colText);
  statRow("Built with", toolchainText(), colMuted);
  ImGui::Dummy(ImVec2(1, px(8)));
  withFont(fontRegular, 13, [] {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(
        "Prepares 3D models for resin printers (orientation, hollowing, holes, supports, "
        "slicing) and checks sliced files for islands, resin traps and suction cups.");
    ImGui::PopTextWrapPos();
  });
  ImGui::Dummy(ImVec2(1, px(8)));
  hint(
      "Fonts: Atkinson Hyperlegible (Braille Institute), Inter (Rasmus Andersson) and "
      "JetBrains Mono (JetBrains), each under the SIL Open Font License.");
}

}  // namespace

bool aboutModal(App& app, float x, float y, float w, float h) {
  return scrollModal(
      "About Quillomer", "", "##ab", [&] { aboutBody(app); }, x, y, w, h);
}

}  // namespace ui
