// The status bar: figures of the open document at the left; at the right the
// progress of a background job, the issue pill or the status text.
#include "core/text.h"
#include "ui/kit/fonts.h"
#include "ui/kit/redraw.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/shell.h"

namespace ui {

std::vector<figure> App::statusStats() const {
  if (!sliced()) return model() ? rooms->modelStats(*this) : std::vector<figure>{};
  return rooms->slicedStats(*this);
}

statusRight statusRightFor(bool progress, const std::string& status, double age, bool failed,
                           int issues) {
  if (progress) return statusRight::progress;
  const bool ongoing = status.size() >= 3 && status.compare(status.size() - 3, 3, "...") == 0;
  if (!status.empty() && (age < kStatusSeconds || ongoing)) return statusRight::message;
  if (failed) return statusRight::failure;
  if (issues > 0) return statusRight::pill;
  return status.empty() ? statusRight::none : statusRight::message;
}

progressReport App::progress() const {
  if (sliced()) return rooms->slicedProgress(*this);
  if (model()) return rooms->modelProgress(*this);
  return {};
}

void App::statusBar(float x, float y, float w, float h) {
  region(
      "##status",
      [&] {
        const float cy = y + h / 2, right = x + w - px(16);
        ImDrawList* d = dl();
        edge(ImVec2(x, y + 0.5f), ImVec2(x + w, y + 0.5f));
        float fx = x + px(16);
        for (const figure& f : statusStats()) {
          if (f.value.empty()) continue;
          ImVec2 vs = textSize(fontMono, f.value, 12);
          drawText(d, fontMono, f.value, 12, fx, cy - vs.y / 2, colText);
          fx += vs.x;
          if (!f.label.empty()) {
            const std::string label = " " + f.label;
            ImVec2 ls = textSize(fontRegular, label, 12);
            drawText(d, fontRegular, label, 12, fx, cy - ls.y / 2, colMuted);
            fx += ls.x;
          }
          fx += px(20);
        }
        progressReport p = progress();
        const int issues = sliced() ? issueCount() : 0;
        const double now = ImGui::GetTime();
        if (status != statusSeen) {
          statusSeen = status;
          statusSince = now;
        }
        const std::string failure = sliced() ? rooms->slicedFailure(*this) : std::string();
        const bool failed = !failure.empty();
        const statusRight show =
            statusRightFor(p.active, status, now - statusSince, failed, issues);
        // A fresh status text gives way to what is behind it once it is old.
        if (show == statusRight::message && now - statusSince < kStatusSeconds)
          requestFrameIn(kStatusSeconds - (now - statusSince) + 0.05);
        if (show == statusRight::progress) {
          const float x0 = right - px(160);
          rectFill(d, x0, cy - px(2), right, cy + px(2), colLine, 2);
          rectFill(d, x0, cy - px(2), x0 + px(160) * p.fraction, cy + px(2), colAccent, 2);
          ImVec2 ls = textSize(fontRegular, p.label, 12);
          drawText(d, fontRegular, p.label, 12, x0 - px(10) - ls.x, cy - ls.y / 2, colMuted);
        } else if (show == statusRight::failure) {
          // As much of the reason as fits between the figures and the end.
          const std::string text = fitText(fontRegular, "Check failed: " + failure, 12, right - fx);
          ImVec2 ts = textSize(fontRegular, text, 12);
          drawText(d, fontRegular, text, 12, right - ts.x, cy - ts.y / 2, colWarn);
        } else if (show == statusRight::pill) {
          std::string text =
              core::Sprintf("%d issue%s: open Analyze", issues, issues == 1 ? "" : "s");
          ImGui::SetCursorScreenPos(
              ImVec2(right - (textSize(fontMedium, text, 12).x + px(20)), cy - px(12)));
          if (pill(text + "##issues", colWarn, colWarnBg)) {
            sh.ws = workspaceTab::analyze;
            sh.sec = analyzeSection::issues;
          }
        } else if (show == statusRight::message) {
          ImVec2 ss = textSize(fontRegular, status, 12);
          drawText(d, fontRegular, status, 12, right - ss.x, cy - ss.y / 2, colMuted);
        }
      },
      x, y, w, h, colPanel, 0, 0);
}

}  // namespace ui
