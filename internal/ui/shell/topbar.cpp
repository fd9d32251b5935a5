// The top bar: the menu button with the logo, the workspace tabs, the open
// file's name and the chips of the open document; and the main menu.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "prep/prep.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/loading.h"
#include "ui/shell/modal.h"
#include "ui/shell/printers.h"
#include "ui/shell/shell.h"

namespace ui {
namespace {

// Why the Slice button is disabled for a printer the preparation does not
// know.
std::string sliceRefusal() {
  return "Quillomer can only write files for the " + prep::Printers().front().Name +
         " so far: pick it in the printer menu.";
}

struct wsTab {
  workspaceTab ws;
  const char* label;
  bool enabled;
  std::string badge, tooltip;
};

// The "Open recent" submenu of the main menu.
void recentMenu(App& app) {
  if (!ImGui::BeginMenu("Open recent", !app.prefs.Recent.empty())) return;
  std::string chosen;
  bool clear = false;
  for (const std::string& r : app.prefs.Recent) {
    // The full path is the item's identity; its base name is shown.
    const std::string label = baseName(r) + "##" + r;
    if (ImGui::MenuItem(label.c_str())) chosen = r;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", r.c_str());
  }
  ImGui::Separator();
  if (ImGui::MenuItem("Clear list")) clear = true;
  ImGui::EndMenu();
  if (!chosen.empty()) {
    App* a = &app;
    app.Post([a, chosen] { a->Open(chosen); });
  }
  if (clear) {
    app.prefs.Recent.clear();
    app.savePrefs();
  }
}

}  // namespace

std::string App::fileName() const {
  if (const std::shared_ptr<slice::File> f = rooms->slicedFile(*this)) return baseName(f->Path);
  return rooms->modelFileName(*this);
}

int App::issueCount() const { return rooms->issueCount(*this); }

std::string App::printerName() const {
  // The M7 Pro prints as the M7: both share one machine profile.
  return prep::CanonicalPrinter(prefs.Printer.empty() ? printerSizes().front().name
                                                      : prefs.Printer);
}

void App::topBar(float x, float y, float w, float h) {
  region(
      "##top",
      [&] {
        const float g = x + px(16), cy = y + h / 2;
        edge(ImVec2(x, y + h - 0.5f), ImVec2(x + w, y + h - 0.5f));
        const float nameW = textSize(fontSemiBold, "Quillomer", 13).x;
        ImGui::SetCursorScreenPos(ImVec2(g - px(8), cy - px(16)));
        hitState m = hit("##logomenu", nameW + px(36) + px(8), px(32));
        if (m.clicked) {
          ImGui::OpenPopup("more");
          sh.menuAtX = g - px(8);
          sh.menuAtY = y + h - px(4);
        }
        if (m.hovered) {
          rectFill(dl(), m.min.x, m.min.y, m.max.x, m.max.y, colBg, 8);
          ImGui::SetTooltip("Menu");
        }
        moreMenu();
        icLogo(dl(), u32(colLink), g, cy - px(10), px(20));
        ImVec2 ns = textSize(fontSemiBold, "Quillomer", 13);
        drawText(dl(), fontSemiBold, "Quillomer", 13, g + px(28), cy - ns.y / 2, colText);
        float tabsEnd = workspaceTabs(g + px(28) + nameW + px(28), cy);
        const float chipsLeft = topBarRight(x + w - px(16), cy);
        // The file name fills the room between the tabs and the chips,
        // shortened with an ellipsis (the whole name in a tooltip).
        std::string fn = fileName();
        if (!fn.empty()) {
          ImVec2 fs = textSize(fontRegular, fn, 13);
          const float fx = tabsEnd + px(16);
          drawTextFit(dl(), fontRegular, fn, 13, fx, cy - fs.y / 2, chipsLeft - px(16) - fx,
                      colMuted);
        }
      },
      x, y, w, h, colPanel, 0, 0);
}

float App::workspaceTabs(float x0, float cy) {
  std::vector<wsTab> tabs;
  if (model()) {
    bool ok = rooms->sliceable(*this);
    int n = issueCount();
    tabs = {{workspaceTab::prepare, "Prepare", true, "", ""},
            {workspaceTab::preview, "Preview", ok, "",
             "Preview the layers of the model as it will be sliced."},
            {workspaceTab::analyze, "Analyze", ok, n > 0 ? std::to_string(n) : "",
             "Checks of the layer preview: islands, resin traps, suction cups, peel force."}};
  } else if (sliced()) {
    int n = issueCount();
    tabs = {{workspaceTab::preview, "Preview", true, "", ""},
            {workspaceTab::analyze, "Analyze", true, n > 0 ? std::to_string(n) : "", ""}};
  } else {
    return x0;
  }
  float total = px(3) + px(3);
  std::vector<float> widths;
  for (const wsTab& t : tabs) {
    float tw = textSize(fontMedium, t.label, 13).x + px(32);
    if (!t.badge.empty()) tw += px(18) + textSize(fontMedium, t.badge, 11).x;
    widths.push_back(tw);
    total += tw;
  }
  total += px(2) * float(tabs.size() - 1);
  rectFill(dl(), x0, cy - px(19), x0 + total, cy + px(19), colBg, 8);
  float tx = x0 + px(3);
  for (size_t i = 0; i < tabs.size(); i++) {
    ImGui::SetCursorScreenPos(ImVec2(tx, cy - px(16)));
    if (tabButton(std::string(tabs[i].label) + "##ws", sh.ws == tabs[i].ws, tabs[i].enabled,
                  tabs[i].badge))
      sh.ws = tabs[i].ws;
    if (!tabs[i].tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("%s", tabs[i].tooltip.c_str());
    tx = ImGui::GetItemRectMax().x + px(2);
  }
  return x0 + total;
}

float App::topBarRight(float right, float cy) {
  if (!sliced() && !model()) return right;
  resin::ProfilePtr inUse = resin();
  const std::string resinLabel = (inUse ? inUse->Name : std::string("No resin")) + "##resin";
  // One chip or button of the right-hand group: its label, width and action.
  struct item {
    std::string label;
    bool dot = false;
    std::string tooltip;
    std::function<void()> click;
    bool slice = false;  // the Slice button instead of a chip
    float w = 0;
  };
  std::vector<item> items;
  if (model()) {
    items.push_back({printerName() + "##printer", false, "", [] { ImGui::OpenPopup("printer"); }});
    items.push_back(
        {"Print settings##slice", false, "", [this] { openModal(*this, kPrintDialog); }});
    items.push_back({resinLabel, true, "", [this] { openModal(*this, kResinDialog); }});
    items.push_back({"Slice##slicebtn", false,
                     "Slice for the printer, check for islands and save a .pm7.",
                     [this] { run(command::slice); }, true});
  } else {
    items.push_back({rooms->slicedSettings(*this) + "##settings", false,
                     "Layer height and exposure. All settings: Analyze > File info.", [this] {
                       sh.ws = workspaceTab::analyze;
                       sh.sec = analyzeSection::fileInfo;
                     }});
    items.push_back({resinLabel, true, "", [this] { openModal(*this, kResinDialog); }});
    items.push_back({"Export report##rep", false, "", [this] { run(command::exportReport); }});
  }
  float sum = 0;
  for (item& it : items) {
    it.w = it.slice
               ? textSize(fontSemiBold, visible(it.label), 13).x + px(36)
               : textSize(fontRegular, visible(it.label), 12).x + px(24) + (it.dot ? px(16) : 0);
    sum += it.w + px(8);
  }
  const float left = right - sum + px(8);
  float x = left;
  for (item& it : items) {
    ImGui::SetCursorScreenPos(ImVec2(x, cy - px(16)));
    bool clicked = false;
    // A disabled Slice button says why instead of what it would do: a
    // printer it cannot write for, or the selected model's run in flight.
    std::string why;
    if (it.slice) why = rooms->sliceable(*this) ? rooms->sliceWait(*this) : sliceRefusal();
    if (it.slice) {
      const bool ok = why.empty();
      if (!ok) ImGui::BeginDisabled();
      clicked = primaryButton(it.label, it.w / uiScale, 32);
      if (!ok) ImGui::EndDisabled();
    } else {
      clicked = chip(it.label, it.dot ? std::optional<ImVec4>(colMuted) : std::nullopt);
    }
    const std::string tip = why.empty() ? it.tooltip : why;
    if (!tip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("%s", tip.c_str());
    if (clicked) it.click();
    if (it.label.ends_with("##printer")) printerPopup();
    x += it.w + px(8);
  }
  return left;
}

void App::printerPopup() {
  if (!ImGui::BeginPopup("printer")) return;
  const std::string chosen = printerName();
  for (const printerSize& p : printerSizes()) {
    const std::string label =
        core::Sprintf("%s  (%.0f \xC3\x97 %.0f \xC3\x97 %.0f mm)", p.name.c_str(), p.w, p.d, p.h);
    if (ImGui::Selectable(label.c_str(), chosen == p.name)) {
      prefs.Printer = p.name;
      savePrefs();
      rooms->printerChanged(*this);
    }
  }
  ImGui::EndPopup();
}

void App::moreMenu() {
  // Below the menu button, each time the menu appears (in the frame that
  // opened it the popup already counts as open, so the condition is left to
  // the GUI: the position is taken only when the window appears).
  if (sh.menuAtX > 0) ImGui::SetNextWindowPos(ImVec2(sh.menuAtX, sh.menuAtY), ImGuiCond_Appearing);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(8), px(8)));
  bool open = ImGui::BeginPopup("more");
  ImGui::PopStyleVar();
  if (!open) return;
  const bool model = App::model(), sliced = App::sliced();
  if (ImGui::MenuItem("Open...", "Ctrl+O")) run(command::open);
  recentMenu(*this);
  if (ImGui::MenuItem("Save project", "Ctrl+S", false, model)) run(command::saveProject);
  if (ImGui::MenuItem("Save project as...", "Ctrl+Shift+S", false, model))
    run(command::saveProjectAs);
  ImGui::Separator();
  if (ImGui::MenuItem("Export report...", "Ctrl+E", false, sliced)) run(command::exportReport);
  if (ImGui::MenuItem("Close", nullptr, false, sliced || model)) run(command::closeFile);
  ImGui::Separator();
  if (ImGui::MenuItem("Appearance...")) openModal(*this, kAppearanceDialog);
  if (ImGui::MenuItem("Resin & cost...", nullptr, false, resins.has_value()))
    openModal(*this, kResinDialog);
  if (ImGui::MenuItem("File info...", nullptr, false, sliced)) openModal(*this, kFileInfoDialog);
  if (model) {
    if (ImGui::MenuItem("Orientation suggestions...")) openModal(*this, kOrientDialog);
    if (ImGui::MenuItem("All prepare settings...")) openModal(*this, kPrepareAllDialog);
    if (ImGui::MenuItem("Add STL to the plate...")) run(command::addModel);
    if (ImGui::MenuItem("Duplicate object", "Ctrl+D")) run(command::duplicate);
    if (ImGui::MenuItem("Export oriented STL...")) run(command::exportOrientedStl);
  }
  if (sliced) {
    // The layer on screen is decoded again with or without its overlays.
    auto redraw = [this] { rooms->redrawLayer(*this); };
    if (ImGui::MenuItem("Show islands", "I", !prefs.HideIslands)) {
      prefs.HideIslands = !prefs.HideIslands;
      savePrefs();
      redraw();
    }
    if (ImGui::MenuItem("Show cavities", nullptr, !prefs.HideCavities)) {
      prefs.HideCavities = !prefs.HideCavities;
      savePrefs();
      redraw();
    }
  }
  ImGui::Separator();
  if (ImGui::MenuItem("About Quillomer")) openModal(*this, kAboutDialog);
  if (ImGui::MenuItem("Quit", "Ctrl+Q")) run(command::quit);
  ImGui::EndPopup();
}

}  // namespace ui
