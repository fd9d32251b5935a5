// The object menu: opened by a right click (not a pan) on a plate object,
// drawn after the main window with the object's size and its commands.
#include "ui/workspace/objmenu.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/transform.h"
#include "ui/workspace/view/movedrag.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

// Refers to the item drawn last, so it must directly follow the menu item it describes.
void tooltip(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

void goTool(App& app, prepTool tool) {
  app.sh.ws = workspaceTab::prepare;
  workOf(app).tool = tool;
}

void menuItems(App& app, const meshDocPtr& md) {
  meshDoc& d = *md;
  if (ImGui::MenuItem("Duplicate", "Ctrl+D")) duplicate(app, md);
  if (ImGui::BeginMenu("Copies")) {
    ImGui::SetNextItemWidth(px(110));
    // The step buttons change the count by 1, or by 5 with Ctrl held.
    if (ImGui::InputInt("##copies", &menuOf(app).copies, 1, 5))
      menuOf(app).copies = clampCopies(menuOf(app).copies);
    // Clamped on every frame, so the button's label and the count given to multiply stay within 1
    // to 200.
    menuOf(app).copies = clampCopies(menuOf(app).copies);
    ImGui::SameLine();
    if (ImGui::Button(core::Sprintf("Add %d", menuOf(app).copies).c_str())) {
      multiply(app, md, menuOf(app).copies);
      // Unlike a menu item, a plain button does not close the popup by itself.
      ImGui::CloseCurrentPopup();
    }
    ImGui::TextDisabled("%s",
                        "Copies are turned and sized the same;\nthe plate is arranged again.");
    ImGui::EndMenu();
  }
  if (ImGui::MenuItem("Fill the plate")) {
    // A count of -1 asks for as many copies as fit; a result of 0 means that none was added, which
    // is reported as an error.
    if (multiply(app, md, -1) == 0) app.errorMsg = "No room for another copy on the plate.";
  }
  tooltip("Add as many copies as fit beside the objects already there.");
  ImGui::Separator();

  // A scale of 0 or less disables the Maximize item below; 1.5 is shown as 150 %.
  const float ms = fitScale(d);
  if (ImGui::MenuItem(core::Sprintf("Maximize (%.0f %%)", double(ms) * 100).c_str(), nullptr, false,
                      ms > 0))
    fitToPrinter(app, d);
  tooltip("Scale it to the largest size that fits the printer, with a 10 % margin.");
  if (ImGui::MenuItem("Original size (100 %)", nullptr, false, d.scale != 1)) setScale(app, d, 1);
  if (ImGui::MenuItem("Center on plate", nullptr, false, d.pp.x != 0 || d.pp.y != 0)) {
    // pushEdit comes before the position changes, so what it records is the old one. Applying the
    // current orientation again under its own name then places the model at the new position.
    d.pushEdit();
    d.autoApply = false;
    d.pp.x = d.pp.y = 0;
    d.apply(d.curName, d.cur);
  }
  if (ImGui::MenuItem("Auto-orient", nullptr, false, !d.busy)) {
    d.pushEdit();
    // Set before the search starts, so that the model takes the best result it finds. The item is
    // disabled while a search is already running.
    d.autoApply = true;
    search(app, d);
  }
  if (ImGui::MenuItem("Lay a face on the plate")) {
    // Switches to the Rotate tool first, then arms the lay-flat mode, which waits there for a face
    // to be chosen.
    goTool(app, prepTool::rotate);
    viewStateOf(app).layFlat.of(app) = true;
  }
  ImGui::Separator();
  if (ImGui::MenuItem("Supports...")) goTool(app, prepTool::supports);
  if (ImGui::MenuItem("Hollow...")) goTool(app, prepTool::hollow);
  if (ImGui::MenuItem("Holes...")) goTool(app, prepTool::holes);
  if (ImGui::MenuItem("Analyze the plate")) app.sh.ws = workspaceTab::analyze;
  tooltip(
      "Slice a layer preview of the plate and check it: islands, resin traps, suction cups, peel "
      "force.");
  ImGui::Separator();
  // The last object on the plate cannot be removed from here; the item needs at least two.
  if (ImGui::MenuItem("Remove from plate", "Del", false, workOf(app).plate.size() > 1))
    removeObj(app, md);
}

}  // namespace

objMenu& menuOf(App& app) { return roomPart<objMenu>(workOf(app).panels); }

int clampCopies(int n) { return std::clamp(n, 1, 200); }

void objectMenuInput(App& app, meshDoc& md, bool hovered, float x, float y) {
  if (!hovered || !ImGui::IsMouseReleased(ImGuiMouseButton_Right)) return;
  const ImGuiIO& io = ImGui::GetIO();
  const float lim = 4 * uiScale;
  // ImGui keeps the squared drag distance, so the limit is squared too. At a uiScale of 1 the
  // limit is 4 pixels: a right drag of 5 gives 25 > 16 and opens no menu.
  if (io.MouseDragMaxDistanceSqr[1] > lim * lim) return;
  const objectHit hit = objectAt(app, md, io.MousePos.x - x, io.MousePos.y - y);
  if (!hit.md) return;
  selectObj(app, hit.md);
  // Only a request is left here. objectMenu opens the popup later, because OpenPopup and
  // BeginPopup have to run in the same ImGui ID scope.
  menuOf(app).open = true;
  menuOf(app).md = hit.md;
  // A count of 1 left from an earlier use goes back to 2; larger counts are kept for the next
  // opening.
  if (menuOf(app).copies < 2) menuOf(app).copies = 2;
}

void objectMenu(App& app) {
  if (menuOf(app).open) {
    ImGui::OpenPopup("##objmenu");
    // Cleared at once, so the popup is opened a single time and can then be dismissed.
    menuOf(app).open = false;
  }
  // Applies to the next window begun, so it has to stay directly before BeginPopup. The height is
  // practically unlimited.
  ImGui::SetNextWindowSizeConstraints(ImVec2(px(220), 0), ImVec2(px(300), 1e6f));
  if (!ImGui::BeginPopup("##objmenu")) return;
  // The menu holds a weak pointer, so the document may be gone by now; onPlate catches one that is
  // still alive but has left the plate. EndPopup is needed on this path too, because BeginPopup
  // returned true. The local shared pointer then keeps the document alive while menuItems runs,
  // even if the chosen command removes it from the plate.
  const meshDocPtr md = menuOf(app).md.lock();
  if (!md || !onPlate(app, md.get())) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  const std::string name = std::filesystem::path(md->path).filename().string();
  withFont(fontMedium, 13, [&] { ImGui::TextUnformatted(name.c_str()); });
  // Measured on the placed box, so the size shown follows the model's rotation and scale.
  const glm::vec3 e = md->placed.box[1] - md->placed.box[0];
  const std::string size = core::Sprintf("%.1f × %.1f × %.1f mm · %.0f %%", double(e.x),
                                         double(e.y), double(e.z), double(md->scale) * 100);
  ImGui::PushStyleColor(ImGuiCol_Text, hex(0xA3AAB4));
  ImGui::TextUnformatted(size.c_str());
  ImGui::PopStyleColor();
  ImGui::Separator();
  menuItems(app, md);
  ImGui::EndPopup();
}

}  // namespace ui
