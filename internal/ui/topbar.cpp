// The top bar: the menu button with the logo, the workspace tabs, the open
// file's name and the chips of the open document; and the main menu.
#include <string>
#include <vector>

#include "ui/app.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/seams.h"
#include "ui/shell.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace ui {
namespace {

// The first entry is what printerName falls back on when no printer is set.
const char* const kPrinters[] = {"Anycubic Photon Mono M7", "Anycubic Photon Mono M7 Pro",
                                 "Anycubic Photon Mono M7 Max", "Anycubic Photon Mono M5s",
                                 "Anycubic Photon Mono M3"};

// One workspace tab as drawn in this frame. ws is the value that a click stores in sh.ws; an empty
// badge or tooltip means none.
struct wsTab {
  int ws;
  const char* label;
  bool enabled;
  std::string badge, tooltip;
};

}  // namespace

std::string App::fileName() const { return seam::docFileName(*this); }

// An empty setting gives the first of kPrinters. Other names pass through as stored, whether or
// not they are in that list.
std::string App::printerName() const {
  std::string name = prefs.Printer.empty() ? kPrinters[0] : prefs.Printer;
  // The M7 Pro prints as the M7: both share one machine profile.
  if (name == "Anycubic Photon Mono M7 Pro") name = kPrinters[0];
  return name;
}

// Lays the bar out from both ends: logo, tabs and file name run rightwards, each starting from
// where the one before ended, while topBarRight is given the right edge and measures back from it.
void App::topBar(float x, float y, float w, float h) {
  region(
      "##top",
      [&] {
        const float g = x + px(16), cy = y + h / 2;
        edge(ImVec2(x, y + h - 0.5f), ImVec2(x + w, y + h - 0.5f));
        const float nameW = textSize(fontSemiBold, "Quillomer", 13).x;
        ImGui::SetCursorScreenPos(ImVec2(g - px(8), cy - px(16)));
        // The logo starts at g and the name at g + 28, so the name ends at g + 28 + nameW.
        // Starting at g - 8 with a width of nameW + 44, the button reaches 8 past both ends.
        hitState m = hit("##logomenu", nameW + px(36) + px(8), px(32));
        if (m.clicked) {
          ImGui::OpenPopup("more");
          sh.menuAtX = g - px(8);
          sh.menuAtY = y + h - px(4);
        }
        // Drawn before the logo and the name, because later shapes in a draw list cover earlier
        // ones.
        if (m.hovered) {
          rectFill(dl(), m.min.x, m.min.y, m.max.x, m.max.y, colBg, 8);
          ImGui::SetTooltip("Menu");
        }
        // Called in each frame, not just on the click, since ImGui popups must be submitted for as
        // long as they are open. It must stay in the same ID scope as the OpenPopup above, or the
        // two would name different popups.
        moreMenu();
        icLogo(dl(), u32(colLink), g, cy - px(10), px(20));
        ImVec2 ns = textSize(fontSemiBold, "Quillomer", 13);
        drawText(dl(), fontSemiBold, "Quillomer", 13, g + px(28), cy - ns.y / 2, colText);
        float tabsEnd = workspaceTabs(g + px(28) + nameW + px(28), cy);
        std::string fn = fileName();
        if (!fn.empty()) {
          ImVec2 fs = textSize(fontRegular, fn, 13);
          drawText(dl(), fontRegular, fn, 13, tabsEnd + px(16), cy - fs.y / 2, colMuted);
        }
        topBarRight(x + w - px(16), cy);
      },
      x, y, w, h, colPanel, 0, 0);
}

// An open model takes precedence over an open sliced document when both are set. Returns the right
// edge of the tab strip, or x0 when nothing is open, so the caller can place the file name after
// it.
float App::workspaceTabs(float x0, float cy) {
  std::vector<wsTab> tabs;
  if (mdoc) {
    bool ok = seam::sliceable(*this);
    int n = seam::issueCount(*this);
    tabs = {{0, "Prepare", true, "", ""},
            {1, "Preview", ok, "", "Preview the layers of the model as it will be sliced."},
            {2, "Analyze", ok, n > 0 ? std::to_string(n) : "",
             "Checks of the layer preview: islands, resin traps, suction cups, peel force."}};
  } else if (doc) {
    int n = seam::issueCount(*this);
    tabs = {{1, "Preview", true, "", ""}, {2, "Analyze", true, n > 0 ? std::to_string(n) : "", ""}};
  } else {
    return x0;
  }
  // The strip has 3 of padding at each end and 2 between tabs. Three tabs of 80, 90 and 100 give 6
  // + 270 + 4 = 280 at a scale of 1. The sum is needed first, as the background is drawn before
  // the tabs.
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
    // Asks about the tab just drawn, so it must come before any other item. The flag lets a
    // disabled tab show its tooltip too.
    if (!tabs[i].tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("%s", tabs[i].tooltip.c_str());
    // Steps on from the button's real edge, so the widths estimated above must agree with what
    // tabButton draws for the tabs to fit their background.
    tx = ImGui::GetItemRectMax().x + px(2);
  }
  return x0 + total;
}

// Measures everything first, then draws from left to right so that the last item ends at right.
void App::topBarRight(float right, float cy) {
  if (!doc && !mdoc) return;
  std::string resin = seam::resinName(*this);
  if (resin.empty()) resin = "No resin";
  // The label can hold changing text such as the resin's name, so the action is named separately
  // by what.
  struct item {
    std::string label;
    bool dot;
    const char* what;
  };
  std::vector<item> items;
  if (mdoc) {
    items = {{printerName() + "##printer", false, "Printer choice"},
             {"Print settings##slice", false, "Print settings"},
             {resin + "##resin", true, "Resin & cost"}};
  } else {
    items = {{resin + "##resin", true, "Resin & cost"},
             {"Export report##rep", false, "Export report"}};
  }
  float sum = 0;
  std::vector<float> widths;
  for (const item& it : items) {
    float w = textSize(fontRegular, visible(it.label), 12).x + px(24) + (it.dot ? px(16) : 0);
    widths.push_back(w);
    sum += w + px(8);
  }
  const float sliceW = mdoc ? textSize(fontSemiBold, "Slice", 13).x + px(36) : 0;
  if (mdoc) sum += sliceW + px(8);
  // The sum counts a gap of 8 after the last item as well, and adding 8 takes it back. Chips of
  // 100 and 120 sum to 236, so x starts at right - 228 and the second chip ends at right.
  float x = right - sum + px(8);
  for (size_t i = 0; i < items.size(); i++) {
    ImGui::SetCursorScreenPos(ImVec2(x, cy - px(16)));
    if (chip(items[i].label, items[i].dot ? std::optional<ImVec4>(colMuted) : std::nullopt))
      seam::action(*this, items[i].what);
    x += widths[i] + px(8);
  }
  if (mdoc) {
    ImGui::SetCursorScreenPos(ImVec2(x, cy - px(16)));
    // Read once, so that BeginDisabled and EndDisabled stay paired whatever the action between
    // them changes.
    bool ok = seam::sliceable(*this);
    if (!ok) ImGui::BeginDisabled();
    // sliceW is already scaled, while the button takes unscaled sizes, as the plain 32 shows; at a
    // scale of 2, a sliceW of 160 is passed as 80.
    if (primaryButton("Slice##slicebtn", sliceW / uiScale, 32)) seam::action(*this, "Slicing");
    if (!ok) ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("Slice for the printer, check for islands and save a .pm7.");
  }
}

void App::moreMenu() {
  if (sh.menuAtX > 0 && !ImGui::IsPopupOpen("more"))
    ImGui::SetNextWindowPos(ImVec2(sh.menuAtX, sh.menuAtY), ImGuiCond_Appearing);
  // The padding is read when the popup window begins, so it is popped straight afterwards. That
  // also keeps the style stack balanced on the early return and leaves the submenu with its usual
  // padding.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(8), px(8)));
  bool open = ImGui::BeginPopup("more");
  ImGui::PopStyleVar();
  if (!open) return;
  // Taken once, so that choosing Close does not change which items the rest of this frame shows.
  const bool model = bool(mdoc), sliced = bool(doc);
  // ImGui only displays the shortcut text; the keys are not handled by these menu items.
  if (ImGui::MenuItem("Open...", "Ctrl+O")) openDialog();
  if (ImGui::BeginMenu("Open recent", !prefs.Recent.empty())) {
    for (const std::string& r : prefs.Recent)
      if (ImGui::MenuItem(r.c_str())) {
        // r refers into prefs.Recent, so the posted call carries its own copy of the path and does
        // not depend on the list when it runs.
        std::string path = r;
        Post([this, path] { Open(path); });
      }
    ImGui::EndMenu();
  }
  if (ImGui::MenuItem("Save project", "Ctrl+S", false, model)) seam::action(*this, "Save project");
  if (ImGui::MenuItem("Save project as...", "Ctrl+Shift+S", false, model))
    seam::action(*this, "Save project as");
  ImGui::Separator();
  if (ImGui::MenuItem("Export report...", "Ctrl+E", false, sliced))
    seam::action(*this, "Export report");
  if (ImGui::MenuItem("Close", nullptr, false, sliced || model)) {
    seam::closeDoc(*this);
    seam::closeMesh(*this);
  }
  ImGui::Separator();
  if (ImGui::MenuItem("Appearance...")) sh.m.kind = 6;
  if (ImGui::MenuItem("Resin & cost...", nullptr, false, seam::resinStoreOpen(*this)))
    sh.m.kind = 1;
  if (ImGui::MenuItem("File info...", nullptr, false, sliced)) sh.m.kind = 3;
  // These items are left out when no model is open, whereas the ones above stay visible but
  // greyed.
  if (model) {
    if (ImGui::MenuItem("Orientation suggestions...")) sh.m.kind = 2;
    if (ImGui::MenuItem("All prepare settings...")) sh.m.kind = 5;
    if (ImGui::MenuItem("Add STL to the plate...")) seam::action(*this, "Add STL to the plate");
    if (ImGui::MenuItem("Duplicate object", "Ctrl+D")) seam::action(*this, "Duplicate object");
    if (ImGui::MenuItem("Export oriented STL...")) seam::action(*this, "Export oriented STL");
  }
  if (sliced) {
    // The setting is stored as a hide flag, so the check mark shows its opposite. The flip is
    // saved at once, without the delay used for tool settings.
    if (ImGui::MenuItem("Show islands", "I", !prefs.HideIslands)) {
      prefs.HideIslands = !prefs.HideIslands;
      savePrefs();
    }
    if (ImGui::MenuItem("Show cavities", nullptr, !prefs.HideCavities)) {
      prefs.HideCavities = !prefs.HideCavities;
      savePrefs();
    }
  }
  ImGui::Separator();
  if (ImGui::MenuItem("About Quillomer")) sh.m.kind = 7;
  // The item is drawn before host.Quit is tested, so with a host that supplies no Quit it still
  // appears but does nothing.
  if (ImGui::MenuItem("Quit", "Ctrl+Q") && host.Quit) host.Quit();
  ImGui::EndPopup();
}

}  // namespace ui
