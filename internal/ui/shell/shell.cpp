// The window shell: the per-frame function of the application, the layout
// helpers every panel uses, the welcome screen and the loading screen.
#include "ui/shell/shell.h"

#include <algorithm>
#include <cstdint>

#include "ui/kit/fonts.h"
#include "ui/kit/redraw.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"

namespace ui {
namespace {

void child(const std::string& id, const std::function<void()>& body, float x, float y, float w,
           float h, const ImVec4& bg, float padX, float padY, bool scroll) {
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, bg);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padX, padY));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
  ImGuiWindowFlags flags = 0;
  if (!scroll) flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (scroll || padX > 0 || padY > 0) flags |= ImGuiWindowFlags_AlwaysUseWindowPadding;
  // The GUI refuses child regions of zero size.
  bool shown =
      ImGui::BeginChild(id.c_str(), ImVec2(std::max(1.0f, w), std::max(1.0f, h)), false, flags);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
  if (shown) {
    body();
    ImGui::Dummy(ImVec2(0, 0));
  }
  ImGui::EndChild();
}

// This GUI version's progress bar has no indeterminate mode: a segment a
// third of the bar wide sweeps across it once a second and a half.
void indeterminateBar(float w, float h) {
  const ImVec2 o = ImGui::GetCursorScreenPos();
  ImDrawList* d = dl();
  const float r = ImGui::GetStyle().FrameRounding;
  d->AddRectFilled(o, ImVec2(o.x + w, o.y + h), u32(colSwitchOff), r);
  requestFrames();
  const double t = ImGui::GetTime() / 1.5;
  const float phase = float(t - double(int64_t(t)));  // 0..1
  const float seg = w / 3;
  const float x0 = std::max(o.x, o.x - seg + phase * (w + seg));
  const float x1 = std::min(o.x + w, o.x + phase * (w + seg));
  if (x1 > x0) d->AddRectFilled(ImVec2(x0, o.y), ImVec2(x1, o.y + h), u32(colAccent), r);
  ImGui::Dummy(ImVec2(w, h));
}

}  // namespace

void region(const std::string& id, const std::function<void()>& body, float x, float y, float w,
            float h, const ImVec4& bg, float padX, float padY) {
  child(id, body, x, y, w, h, bg, padX, padY, false);
}

void scrollRegion(const std::string& id, const std::function<void()>& body, float x, float y,
                  float w, float h, const ImVec4& bg, float padX, float padY) {
  child(id, body, x, y, w, h, bg, padX, padY, true);
}

void edge(ImVec2 a, ImVec2 b) {
  ImDrawList* d = dl();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  d->PushClipRect(vp->Pos, ImVec2(vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y), false);
  d->AddLine(a, b, u32(colLine), 1.0f);
  d->PopClipRect();
}

bool navRow(const std::string& label, bool selected, int count, const ImVec4& badgeText,
            const ImVec4& badgeFill) {
  const float h = px(38);
  hitState s = hit(label + "##nav", availW(), h);
  ImDrawList* d = dl();
  ImVec4 col = colTextSoft;
  if (selected) {
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colSelect, 7);
    col = ImVec4(1, 1, 1, 1);
  } else if (s.hovered) {
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colRaised, 7);
  }
  ImVec2 sz = textSize(fontRegular, label, 13);
  drawText(d, fontRegular, label, 13, s.min.x + px(12), s.min.y + (h - sz.y) / 2, col);
  if (count > 0) {
    std::string n = std::to_string(count);
    float bw = textSize(fontMedium, n, 11).x + px(12);
    badgeAt(n, s.max.x - px(10) - bw, s.min.y + (h - px(18)) / 2, badgeText, badgeFill);
  }
  return s.clicked;
}

void App::Frame() {
  // 1. OpenGL on the first frame, then the posted work.
  if (!frameSetup()) return;
  // 2. The theme's colours for everything drawn this frame.
  pushTheme();
  // 3-6. Shortcuts and per-frame upkeep.
  shortcuts();
  rooms->upkeep(*this);

  // 7. One window over the whole work area.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float X = vp->WorkPos.x, Y = vp->WorkPos.y, W = vp->WorkSize.x, H = vp->WorkSize.y;
  ImGui::SetNextWindowPos(ImVec2(X, Y));
  ImGui::SetNextWindowSize(ImVec2(W, H));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, colBg);
  ImGui::Begin("##shell", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);

  // 8. The top bar.
  const float top = px(48), bottom = px(32);
  topBar(X, Y, W, top);

  // 9. The workspace.
  const float wy = Y + top, wh = std::max(1.0f, H - top - bottom);
  const bool anyOpen = sliced() || model();
  if (!anyOpen && loadingScreen(X, wy, W, wh)) {
  } else if (!anyOpen) {
    welcome(X, wy, W, wh);
  } else if (sh.ws == workspaceTab::prepare && model()) {
    rooms->prepareWorkspace(*this, X, wy, W, wh);
  } else if (sh.ws == workspaceTab::analyze) {
    rooms->analyzeWorkspace(*this, X, wy, W, wh);
  } else {
    rooms->viewport(*this, "main", X, wy, W, wh);
  }

  // 10-11. The status bar; the shell window ends.
  statusBar(X, Y + H - bottom, W, bottom);
  ImGui::End();

  // 12. Dialogs and popups on top.
  modals(*this);
  rooms->jobWindow(*this);
  popups();
  rooms->objectMenu(*this);

  // 13.
  popTheme();
}

void App::welcome(float x, float y, float w, float h) {
  region(
      "##welcome",
      [&] {
        const float cy = y + h / 2;
        ImDrawList* d = dl();
        const std::string line1 =
            "Open an STL to prepare it, or a sliced file (.pm7, .pm3 ...) to inspect it.";
        ImVec2 s1 = textSize(fontRegular, line1, 13);
        drawText(d, fontRegular, line1, 13, x + (w - s1.x) / 2, cy - px(40), colMuted);
        ImGui::SetCursorScreenPos(ImVec2(x + (w - px(180)) / 2, cy - px(10)));
        if (primaryButton("Open file...##welcome", 180, 40)) openDialog();
        const std::string line2 = "or drop a file on the window \xC2\xB7 Ctrl+O";
        ImVec2 s2 = textSize(fontRegular, line2, 12);
        drawText(d, fontRegular, line2, 12, x + (w - s2.x) / 2, cy + px(44), colDim);
      },
      x, y, w, h, colCanvas, 0, 0);
}

bool App::loadingScreen(float x, float y, float w, float h) {
  // Plain references: clang 14 cannot capture structured bindings in a lambda.
  const auto nameAndStage = load->get();
  const std::string& name = nameAndStage.first;
  const std::string& stage = nameAndStage.second;
  if (name.empty()) return false;
  region(
      "##loading",
      [&] {
        const float cy = y + h / 2;
        ImDrawList* d = dl();
        const std::string title = "Opening " + name;
        ImVec2 ts = textSize(fontMedium, title, 15);
        drawText(d, fontMedium, title, 15, x + (w - ts.x) / 2, cy - px(48), colText);
        const int64_t total = load->total, read = load->read;
        const float bw = std::max(1.0f, std::min(px(420), w - px(40)));
        ImGui::SetCursorScreenPos(ImVec2(x + (w - bw) / 2, cy - px(12)));
        if (total > 0 && stage == "Reading") {
          progressBar(float(double(read) / double(total)), bw, px(8));
        } else {
          indeterminateBar(bw, px(8));
        }
        const std::string label = loadingLabel(stage, read, total);
        ImVec2 ls = textSize(fontRegular, label, 12);
        drawText(d, fontRegular, label, 12, x + (w - ls.x) / 2, cy + px(10), colMuted);
      },
      x, y, w, h, colCanvas, 0, 0);
  return true;
}

}  // namespace ui
