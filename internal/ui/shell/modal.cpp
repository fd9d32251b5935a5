/*
 * Hosts all dialogs in a single ImGui popup whose content follows app.sh.m.kind. openModal and
 * closeModal only change that number. modals, run every frame, opens the popup to match, sizes it,
 * has app.rooms draw the body and closes it once the number is back at kNoDialog. The other
 * functions are building blocks for bodies: modalFrame draws the header and footer strips and
 * gives the space between them to a callback, and footerButtons fills the footer.
 */
#include "ui/shell/modal.h"

#include <imgui.h>

#include <algorithm>

#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/shell.h"

namespace ui {
namespace {

// One id serves every kind, so a change of kind swaps the content of the open popup instead of
// stacking a second one.
const char* const kModalId = "##modal";

}  // namespace

ImVec2 modalDesignSize(int kind, bool oriAdv) {
  switch (kind) {
    case kResinDialog:
      return ImVec2(900, 620);
    case kOrientDialog:
      return ImVec2(1000, oriAdv ? 900 : 640);
    case kFileInfoDialog:
      return ImVec2(620, 640);
    case kPrintDialog:
      return ImVec2(520, 600);
    case kPrepareAllDialog:
      return ImVec2(520, 760);
    case kAppearanceDialog:
      return ImVec2(540, 380);
    case kAboutDialog:
      return ImVec2(480, 360);
    case kSupportSizesDialog:
      return ImVec2(780, 560);
    default:
      return ImVec2(0, 0);
  }
}

ImVec2 modalPixelSize(int kind, bool oriAdv, ImVec2 viewport, float scale) {
  const ImVec2 d = modalDesignSize(kind, oriAdv);
  // A 480 × 360 dialog at scale 1 in a 400 × 300 viewport becomes 360 × 260. The outer max keeps a
  // viewport smaller than the margin from giving a negative size.
  return ImVec2(std::max(0.0f, std::min(d.x * scale, viewport.x - 40 * scale)),
                std::max(0.0f, std::min(d.y * scale, viewport.y - 40 * scale)));
}

void openModal(App& app, int kind) {
  if (kind == kResinDialog) {
    // Returning here leaves a dialog that is already open as it was.
    if (!app.resins) return;
    app.rooms->dialogOpening(app, kind);
    app.sh.m.resinTab = 0;
  } else if (kind == kOrientDialog) {
    if (!app.model()) return;
    app.sh.m.oriPick = 0;
  }
  app.sh.m.kind = kind;
}

void closeModal(App& app) { app.sh.m.kind = kNoDialog; }

void modals(App& app) {
  // A request from a room replaces whatever kind is set, and is taken before the early return so
  // that it also works with no dialog open.
  modalState& m = app.sh.m;
  // 1. A room's request (the resin editor's) brings up its dialog.
  if (const int asked = app.rooms->dialogAsked(app); asked != kNoDialog) m.kind = asked;
  if (m.kind == kNoDialog) return;
  // 2-4. Open, size and centre.
  if (!ImGui::IsPopupOpen(kModalId)) ImGui::OpenPopup(kModalId);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 size = modalPixelSize(m.kind, m.oriAdv, vp->Size, uiScale);
  // Set every frame, so the dialog stays centred when the main window is moved or resized; the
  // pivot of 0.5 places its middle on the point.
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // ImGui takes a size of 0 as a wish to fit the content, hence the minimum of 1.
  ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, size.x), std::max(1.0f, size.y)),
                           ImGuiCond_Always);
  // 5. The popup window without margins, rounded, with a thin border.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, px(12));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 1.0f);
  const bool shown = ImGui::BeginPopupModal(
      kModalId, nullptr,
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
          ImGuiWindowFlags_NoSavedSettings);
  // BeginPopupModal has used the values by now. Popping them here gives the body the normal style
  // and keeps the stack balanced on the early return, where EndPopup must not be called.
  ImGui::PopStyleVar(3);
  if (!shown) return;
  // 6. The body.
  const ImVec2 pos = ImGui::GetWindowPos(), wsize = ImGui::GetWindowSize();
  // The body may open or close a dialog while it draws, so it gets the kind for which the window
  // was sized.
  const int kind = m.kind;
  // A popup opened on top of the dialog (a confirmation, the error, the file
  // browser) takes Escape for itself.
  const bool childOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  // The query above runs inside the popup, so it finds popups opened over the dialog and not the
  // dialog itself. Key repeat is off: holding Escape to close such a popup does not go on to close
  // the dialog.
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) &&
                      !ImGui::GetIO().WantTextInput && !childOpen;
  const bool closeBody = app.rooms->dialog(app, kind, pos.x, pos.y, wsize.x, wsize.y);
  // 7. Close rules.
  if (escape || closeBody || m.kind == kNoDialog) {
    // Reset in all three cases, since a kind left set would open the popup again next frame. A
    // body that returns true thus also drops a kind it has just set; to switch dialogs it must
    // return false.
    m.kind = kNoDialog;
    ImGui::CloseCurrentPopup();
  } else {
    // The error popup and the file browser open inside the dialog's popup:
    // at the root they would close it (and it them).
    app.popups();
  }
  ImGui::EndPopup();
}

bool modalFrame(const std::string& title, const std::string& subtitle, const modalBody& body,
                const modalFooter& footer, float x, float y, float w, float h) {
  // Without a footer the body stops short of the rounded bottom corners, so
  // its square edge never covers the dialog's border there.
  const float header = px(subtitle.empty() ? 60 : 72), foot = footer ? px(64) : px(12);
  ImDrawList* d = dl();
  rectFill(d, x, y, x + w, y + h, colPanel, 12);
  drawText(d, fontSemiBold, title, 17, x + px(24), y + px(18), colText);
  if (!subtitle.empty()) drawText(d, fontRegular, subtitle, 12, x + px(24), y + px(44), colMuted);
  ImGui::SetCursorScreenPos(ImVec2(x + w - px(20) - px(28), y + px(16)));
  const bool close = iconButton("##mclose", icClose, "Close (Esc)", 28);
  d->AddLine(ImVec2(x, y + header - 0.5f), ImVec2(x + w, y + header - 0.5f), u32(colLine), 1.0f);
  // At scale 1, a dialog 620 high with a footer and no subtitle leaves 620 - 60 - 64 = 496 for the
  // body. The minimum of 1 covers windows too small for both strips.
  if (body) body(x, y + header, w, std::max(1.0f, h - header - foot));
  if (footer) {
    d->AddLine(ImVec2(x, y + h - foot + 0.5f), ImVec2(x + w, y + h - foot + 0.5f), u32(colLine),
               1.0f);
    footer(x + w - px(24), y + h - foot / 2);
  }
  return close;
}

int footerButtons(const std::vector<std::string>& labels, int primary,
                  const std::vector<bool>& disabled, float right, float centreY) {
  // The row is aligned to the right, so all widths must be known before the first button is
  // placed. Widths of 100 and 80 at scale 1 with right at 876 make a total of 190: the buttons
  // start at 686 and 796, and the second ends at 876.
  std::vector<float> widths;
  float total = 0;
  for (size_t i = 0; i < labels.size(); i++) {
    const bool prim = int(i) == primary;
    // Measured with the font and size of each button's style, plus its side padding.
    const float tw = prim ? textSize(fontSemiBold, visible(labels[i]), 13).x + px(40)
                          : textSize(fontRegular, visible(labels[i]), 12).x + px(36);
    widths.push_back(tw);
    total += tw + (i ? px(10) : 0);
  }
  float bx = right - total;
  int clicked = -1;
  for (size_t i = 0; i < labels.size(); i++) {
    // The list may be shorter than labels, even empty; buttons beyond its end are enabled.
    const bool off = i < disabled.size() && disabled[i];
    ImGui::SetCursorScreenPos(ImVec2(bx, centreY - px(18)));
    // The widths are in pixels, while the button functions take design points.
    const float wPts = widths[i] / uiScale;
    bool hitNow = false;
    if (off) ImGui::BeginDisabled();  // the kit's disabled look
    hitNow = int(i) == primary ? primaryButton(labels[i], wPts, 36)
                               : secondaryButton(labels[i], wPts, 36);
    if (off) ImGui::EndDisabled();
    if (hitNow && !off) clicked = int(i);
    bx += widths[i] + px(10);
  }
  return clicked;
}

void modalScroll(const std::string& id, const std::function<void()>& content, float x, float y,
                 float w, float h) {
  scrollRegion(id, content, x, y, w, h, colPanel, px(24), px(16));
}

bool scrollModal(const std::string& title, const std::string& subtitle, const std::string& id,
                 const std::function<void()>& content, float x, float y, float w, float h) {
  // The lambda can hold its arguments by reference because modalFrame runs the body before it
  // returns.
  return modalFrame(
      title, subtitle,
      [&](float bx, float by, float bw, float bh) { modalScroll(id, content, bx, by, bw, bh); },
      nullptr, x, y, w, h);
}

}  // namespace ui
