/*
 * Draws the interface size and font choices into a dialog that fitModal sizes to its content. A
 * size takes effect through app.setScale, while a font is written to the preferences and saved,
 * with a banner shown as long as it differs from loadedFont. Both controls are filled from the
 * application's state on each call, so they keep no state of their own.
 */
#include "ui/dialogs/appearance.h"

#include <imgui.h>

#include <algorithm>

#include "core/text.h"
#include "ui/kit/fonts.h"
#include "ui/kit/layoutlog.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"

namespace ui {

int sizeIndex(float scale) {
  for (size_t i = 0; i < uiSizes.size(); i++)
    if (uiSizes[i] == scale) return int(i);
  return -1;
}

// The empty family stands for the default font, so an unset preference still has a label.
std::string fontLabel(const std::string& family) {
  if (family.empty()) return "Inter (built-in)";
  for (const BuiltinFamily& b : builtinFamilies)
    if (family == b.name) return family + " (built-in, easy to read)";
  return family;
}

namespace {

void appearanceBody(App& app) {
  caption("Interface size");
  std::vector<std::string> labels;
  for (float s : uiSizes) labels.push_back(core::Sprintf("%.0f %%", double(s) * 100));
  segResult r = segmented("##uisize", labels, sizeIndex(uiScale), {}, 0, 34);
  // The index test keeps a -1 from being cast to a huge size_t.
  if (r.changed && r.index >= 0) app.setScale(uiSizes[size_t(r.index)]);
  ImGui::Dummy(ImVec2(1, px(6)));
  hint(
      "Text and controls grow together. Ctrl + and Ctrl \xE2\x88\x92 change it, Ctrl 0 goes back "
      "to 115 %.");
  ImGui::Dummy(ImVec2(1, px(10)));
  separator();
  ImGui::Dummy(ImVec2(1, px(10)));
  caption("Font");
  ImGui::SetNextItemWidth(-1);
  const std::string shown = fontLabel(app.prefs.Font);
  const bool open = ImGui::BeginCombo("##font", shown.c_str());
  noteLastItem("##font");
  if (open) {
    for (const std::string& fam : fontChoices()) {
      const bool on = fam == app.prefs.Font;
      // Picking the font already chosen writes nothing.
      if (ImGui::Selectable(fontLabel(fam).c_str(), on) && !on) {
        app.prefs.Font = fam;
        app.savePrefs();
      }
    }
    ImGui::EndCombo();
  }
  ImGui::Dummy(ImVec2(1, px(8)));
  if (app.prefs.Font != loadedFont) {
    banner(0, "The new font is used from the next start of Quillomer.");
    ImGui::Dummy(ImVec2(1, px(8)));
  }
  hint(
      "The built-in fonts work on every computer; the others are listed when installed here. "
      "Numbers stay in JetBrains Mono.");
}

}  // namespace

bool appearanceModal(App& app, float x, float y, float w, float h) {
  // The dialog grows with its content (the restart banner), so that its
  // last hint shows whole wherever the window has the room.
  return fitModal(
      app, "Appearance", "Size of the interface and the font.", "##ap",
      [&] { appearanceBody(app); }, x, y, w, h);
}

}  // namespace ui
