// The status bar: figures of the open document at the left; at the right the
// progress of a background job, the issue pill or the status text.
#include <algorithm>

#include "core/text.h"
#include "ui/kit/fonts.h"
#include "ui/kit/layoutlog.h"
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

namespace {

// A figure's width: its value in the mono font and its label after a space.
float figureWidth(const figure& f) {
  float w = textSize(fontMono, f.value, 12).x;
  if (!f.label.empty()) w += textSize(fontRegular, " " + f.label, 12).x;
  return w;
}

// Draws the figures from x while each fits left of limit; returns where the
// next would start (the last one drawn plus its gap).
float drawFigures(const std::vector<figure>& figs, float x, float cy, float limit) {
  ImDrawList* d = dl();
  for (const figure& f : figs) {
    if (f.value.empty()) continue;
    const float w = figureWidth(f);
    if (x + w > limit) break;  // the rest give way to the right-hand part
    ImVec2 vs = textSize(fontMono, f.value, 12);
    drawText(d, fontMono, f.value, 12, x, cy - vs.y / 2, colText);
    if (!f.label.empty()) {
      const std::string label = " " + f.label;
      ImVec2 ls = textSize(fontRegular, label, 12);
      drawText(d, fontRegular, label, 12, x + vs.x, cy - ls.y / 2, colMuted);
    }
    if (laidOut().on)
      noteLaid(f.value + " " + f.label, ImVec2(x, cy - vs.y / 2), ImVec2(x + w, cy + vs.y / 2));
    x += w + px(20);
  }
  return x;
}

// The width all figures take, with their gaps.
float figuresWidth(const std::vector<figure>& figs) {
  float w = 0;
  for (const figure& f : figs)
    if (!f.value.empty()) w += figureWidth(f) + px(20);
  return w;
}

}  // namespace

void App::statusBar(float x, float y, float w, float h) {
  region(
      "##status",
      [&] {
        const float cy = y + h / 2, right = x + w - px(16), left = x + px(16);
        ImDrawList* d = dl();
        edge(ImVec2(x, y + 0.5f), ImVec2(x + w, y + 0.5f));
        const std::vector<figure> figs = statusStats();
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
        // The right-hand part is laid out first: the figures take the room
        // left of it, and those that do not fit give way.
        if (show == statusRight::progress) {
          const float x0 = right - px(160);
          rectFill(d, x0, cy - px(2), right, cy + px(2), colLine, 2);
          rectFill(d, x0, cy - px(2), x0 + px(160) * p.fraction, cy + px(2), colAccent, 2);
          const float fx = drawFigures(figs, left, cy,
                                       x0 - px(10) - textSize(fontRegular, p.label, 12).x - px(20));
          const std::string label = fitText(fontRegular, p.label, 12, x0 - px(10) - fx);
          ImVec2 ls = textSize(fontRegular, label, 12);
          drawText(d, fontRegular, label, 12, x0 - px(10) - ls.x, cy - ls.y / 2, colMuted);
          noteLaid("progress", ImVec2(x0 - px(10) - ls.x, cy - ls.y / 2),
                   ImVec2(right, cy + ls.y / 2));
        } else if (show == statusRight::failure) {
          // As much of the reason as fits between the figures and the end.
          const std::string whole = "Check failed: " + failure;
          const float fx =
              drawFigures(figs, left, cy,
                          right - std::min(textSize(fontRegular, whole, 12).x, px(240)) - px(20));
          const std::string text = fitText(fontRegular, whole, 12, right - fx);
          ImVec2 ts = textSize(fontRegular, text, 12);
          drawText(d, fontRegular, text, 12, right - ts.x, cy - ts.y / 2, colWarn);
          noteLaid("failure", ImVec2(right - ts.x, cy - ts.y / 2), ImVec2(right, cy + ts.y / 2));
        } else if (show == statusRight::pill) {
          // The pill says less before it hides a figure.
          std::string text =
              core::Sprintf("%d issue%s: open Analyze", issues, issues == 1 ? "" : "s");
          auto pillW = [&] { return textSize(fontMedium, text, 12).x + px(20); };
          if (left + figuresWidth(figs) > right - pillW())
            text = core::Sprintf("%d issue%s", issues, issues == 1 ? "" : "s");
          const float pillLeft = right - pillW();
          drawFigures(figs, left, cy, pillLeft - px(12));
          ImGui::SetCursorScreenPos(ImVec2(pillLeft, cy - px(12)));
          if (pill(text + "##issues", colWarn, colWarnBg)) {
            sh.ws = workspaceTab::analyze;
            sh.sec = analyzeSection::issues;
          }
          if (text.find(':') == std::string::npos) itemTooltip("Open Analyze");
        } else if (show == statusRight::message) {
          const float fx =
              drawFigures(figs, left, cy, right - textSize(fontRegular, status, 12).x - px(20));
          const std::string text = fitText(fontRegular, status, 12, right - fx);
          ImVec2 ss = textSize(fontRegular, text, 12);
          drawText(d, fontRegular, text, 12, right - ss.x, cy - ss.y / 2, colMuted);
          noteLaid("status", ImVec2(right - ss.x, cy - ss.y / 2), ImVec2(right, cy + ss.y / 2));
        } else {
          drawFigures(figs, left, cy, right);
        }
      },
      x, y, w, h, colPanel, 0, 0);
}

}  // namespace ui
