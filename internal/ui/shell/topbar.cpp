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
#include "ui/kit/layoutlog.h"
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

namespace {

std::vector<wsTab> tabsOf(const App& app) {
  if (app.model()) {
    const bool ok = app.rooms->sliceable(app);
    const int n = app.issueCount();
    return {{workspaceTab::prepare, "Prepare", true, "", ""},
            {workspaceTab::preview, "Preview", ok, "",
             "Preview the layers of the model as it will be sliced."},
            {workspaceTab::analyze, "Analyze", ok, n > 0 ? std::to_string(n) : "",
             "Checks of the layer preview: islands, resin traps, suction cups, peel force."}};
  }
  if (app.sliced()) {
    const int n = app.issueCount();
    return {{workspaceTab::preview, "Preview", true, "", ""},
            {workspaceTab::analyze, "Analyze", true, n > 0 ? std::to_string(n) : "", ""}};
  }
  return {};
}

// A tab's width as tabButton lays it out.
float tabWidth(const wsTab& t) {
  float tw = textSize(fontMedium, t.label, 13).x + px(32);
  if (!t.badge.empty()) tw += px(18) + textSize(fontMedium, t.badge, 11).x;
  return tw;
}

// The tabs' width together, from tabButton's widths.
float tabsWidth(const std::vector<wsTab>& tabs) {
  if (tabs.empty()) return 0;
  float total = px(3) + px(3) + px(2) * float(tabs.size() - 1);
  for (const wsTab& t : tabs) total += tabWidth(t);
  return total;
}

// Draws the workspace tabs from x0; returns their right edge.
float drawTabs(App& app, const std::vector<wsTab>& tabs, float x0, float cy) {
  if (tabs.empty()) return x0;
  const float total = tabsWidth(tabs);
  rectFill(dl(), x0, cy - px(19), x0 + total, cy + px(19), colBg, 8);
  float tx = x0 + px(3);
  for (const wsTab& t : tabs) {
    ImGui::SetCursorScreenPos(ImVec2(tx, cy - px(16)));
    if (tabButton(std::string(t.label) + "##ws", app.sh.ws == t.ws, t.enabled, t.badge))
      app.sh.ws = t.ws;
    if (!t.tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("%s", t.tooltip.c_str());
    tx = ImGui::GetItemRectMax().x + px(2);
  }
  return x0 + total;
}

}  // namespace

void App::topBar(float x, float y, float w, float h) {
  region(
      "##top",
      [&] {
        const float g = x + px(16), cy = y + h / 2, right = x + w - px(16);
        edge(ImVec2(x, y + h - 0.5f), ImVec2(x + w, y + h - 0.5f));
        // The product's name goes first when the tabs and the Slice button
        // would not fit beside it: the logo alone opens the menu.
        const float nameW = textSize(fontSemiBold, "Quillomer", 13).x;
        // The tabs are worked out once a frame: each asks the rooms for its
        // state and its badge.
        const std::vector<wsTab> tabs = tabsOf(*this);
        const float tabsW = tabsWidth(tabs);
        const float withName = px(28) + nameW + px(28), logoOnly = px(28) + px(8);
        const bool showName = g + withName + tabsW + px(16) + px(140) <= right;
        ImGui::SetCursorScreenPos(ImVec2(g - px(8), cy - px(16)));
        hitState m = hit("##logomenu", (showName ? nameW + px(36) : px(20)) + px(8), px(32));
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
        if (showName) {
          ImVec2 ns = textSize(fontSemiBold, "Quillomer", 13);
          drawText(dl(), fontSemiBold, "Quillomer", 13, g + px(28), cy - ns.y / 2, colText);
        }
        const float tabsEnd = drawTabs(*this, tabs, g + (showName ? withName : logoOnly), cy);
        const float chipsLeft = topBarRight(tabsEnd + px(16), right, cy);
        // The file name fills the room between the tabs and the chips,
        // shortened with an ellipsis (the whole name in a tooltip).
        std::string fn = fileName();
        if (!fn.empty()) {
          ImVec2 fs = textSize(fontRegular, fn, 13);
          const float fx = tabsEnd + px(16), room = chipsLeft - px(16) - fx;
          // Less room than a few letters shows nothing rather than dots.
          if (room >= px(48)) {
            const float shown =
                drawTextFit(dl(), fontRegular, fn, 13, fx, cy - fs.y / 2, room, colMuted);
            noteLaid("file name", ImVec2(fx, cy - fs.y / 2), ImVec2(fx + shown, cy + fs.y / 2));
          }
        }
      },
      x, y, w, h, colPanel, 0, 0);
}

float App::topBarRight(float leftLimit, float right, float cy) {
  sh.hiddenChips = 0;
  if (!sliced() && !model()) return right;
  resin::ProfilePtr inUse = resin();
  const std::string resinLabel = (inUse ? inUse->Name : std::string("No resin")) + "##resin";
  // One chip or button of the right-hand group: its label, width and action;
  // `drop` is the order in which chips give way when the bar is short of
  // room (0: never, the Slice button).
  struct item {
    std::string label;
    bool dot = false;
    std::string tooltip;
    std::function<void()> click;
    bool slice = false;  // the Slice button instead of a chip
    unsigned chip = 0;   // its barChip bit
    int drop = 0;
    float w = 0;
  };
  std::vector<item> items;
  if (model()) {
    items.push_back({printerName() + "##printer", false, "", [] { ImGui::OpenPopup("printer"); },
                     false, chipPrinter, 1});
    items.push_back({"Print settings##slice", false, "", [this] { openModal(*this, kPrintDialog); },
                     false, chipPrintSettings, 2});
    items.push_back(
        {resinLabel, true, "", [this] { openModal(*this, kResinDialog); }, false, chipResin, 3});
    items.push_back({"Slice##slicebtn", false,
                     "Slice for the printer, check for islands and save a .pm7.",
                     [this] { run(command::slice); }, true});
  } else {
    items.push_back({rooms->slicedSettings(*this) + "##settings", false,
                     "Layer height and exposure. All settings: Analyze > File info.",
                     [this] {
                       sh.ws = workspaceTab::analyze;
                       sh.sec = analyzeSection::fileInfo;
                     },
                     false, chipSlicedSettings, 2});
    items.push_back(
        {resinLabel, true, "", [this] { openModal(*this, kResinDialog); }, false, chipResin, 3});
    items.push_back({"Export report##rep", false, "", [this] { run(command::exportReport); }, false,
                     chipReport, 1});
  }
  float sum = 0;
  for (item& it : items) {
    it.w = it.slice
               ? textSize(fontSemiBold, visible(it.label), 13).x + px(36)
               : textSize(fontRegular, visible(it.label), 12).x + px(24) + (it.dot ? px(16) : 0);
    sum += it.w + px(8);
  }
  // Chips give way, first to last, until the group fits right of the tabs.
  for (int order = 1; order <= 3 && right - sum + px(8) < leftLimit; order++)
    for (item& it : items)
      if (it.drop == order) {
        sum -= it.w + px(8);
        sh.hiddenChips |= it.chip;
      }
  std::erase_if(items, [&](const item& it) { return (sh.hiddenChips & it.chip) != 0; });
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

void App::hiddenChipsMenu() {
  const unsigned hidden = sh.hiddenChips;
  if (hidden == 0) return;
  if (hidden & chipPrinter) {
    const std::string label = "Printer: " + printerName();
    if (ImGui::BeginMenu(label.c_str())) {
      const std::string chosen = printerName();
      for (const printerSize& p : printerSizes())
        if (ImGui::MenuItem(p.name.c_str(), nullptr, chosen == p.name)) choosePrinter(p.name);
      ImGui::EndMenu();
    }
  }
  if ((hidden & chipPrintSettings) && ImGui::MenuItem("Print settings..."))
    openModal(*this, kPrintDialog);
  if ((hidden & chipSlicedSettings) && ImGui::MenuItem("Print settings of the file...")) {
    sh.ws = workspaceTab::analyze;
    sh.sec = analyzeSection::fileInfo;
  }
  if (hidden & chipResin) {
    const resin::ProfilePtr inUse = resin();
    const std::string label =
        "Resin: " + (inUse ? inUse->Name : std::string("No resin")) + "...##hiddenresin";
    if (ImGui::MenuItem(label.c_str())) openModal(*this, kResinDialog);
  }
  ImGui::Separator();
}

void App::choosePrinter(const std::string& name) {
  prefs.Printer = name;
  savePrefs();
  rooms->printerChanged(*this);
}

void App::printerPopup() {
  if (!ImGui::BeginPopup("printer")) return;
  const std::string chosen = printerName();
  for (const printerSize& p : printerSizes()) {
    const std::string label =
        core::Sprintf("%s  (%.0f \xC3\x97 %.0f \xC3\x97 %.0f mm)", p.name.c_str(), p.w, p.d, p.h);
    if (ImGui::Selectable(label.c_str(), chosen == p.name)) choosePrinter(p.name);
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
  hiddenChipsMenu();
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
