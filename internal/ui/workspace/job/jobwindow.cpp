// The job progress window: a centred modal popup with the job's title, the
// overall bar, one row per step and, once done, the outcome and its buttons.
#include "ui/workspace/job/jobwindow.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/text.h"
#include "ui/kit/redraw.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {

// A run shorter than this that closes itself at the end never shows a window, so quick jobs do not
// flash one up. A job that is done but still active is shown at once, however short it was.
constexpr auto kShowAfter = std::chrono::milliseconds(400);

// The false turns key repeat off, so a key held down counts once.
bool keyPressed(ImGuiKey k) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(k), false); }

}  // namespace

// The thickness is in final pixels, so callers scale it with px() first. PathStroke clears the
// path, which leaves the draw list ready for the next shape.
void line(ImDrawList* d, unsigned col, float x0, float y0, float x1, float y1, float thick) {
  d->PathLineTo(ImVec2(x0, y0));
  d->PathLineTo(ImVec2(x1, y1));
  d->PathStroke(col, 0, thick);
}

// x and y are the centre of the mark, and the inner shapes are fractions of r, so they scale with
// it. Mark 3 has no case of its own and gets the dash of the default branch, as would an unknown
// value.
void stepMark(ImDrawList* d, int mark, float x, float y, unsigned col) {
  const float r = px(7);
  switch (mark) {
    case 0:
      d->AddCircle(ImVec2(x, y), r, col, 24, px(1.5f));
      break;
    case 1: {  // running: a turning arc
      requestFrames();
      // The remainder gives one turn per second: 250 ms past the second is a quarter turn, a =
      // π/2. Taking it while the count is still an integer keeps the float angle precise.
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count() %
                      1000;
      const float a = float(2 * std::numbers::pi * double(ms) / 1000);
      d->PathArcTo(ImVec2(x, y), r, a, a + 4.2f, 24);
      d->PathStroke(col, 0, px(2));
      break;
    }
    case 2: {
      d->AddCircleFilled(ImVec2(x, y), r, col, 24);
      const ImU32 dark = u32(hex(0x181B1F));
      d->PathLineTo(ImVec2(x - 0.45f * r, y));
      d->PathLineTo(ImVec2(x - 0.1f * r, y + 0.38f * r));
      d->PathLineTo(ImVec2(x + 0.5f * r, y - 0.35f * r));
      d->PathStroke(dark, 0, px(1.8f));
      break;
    }
    case 4: {  // failed: a cross
      const float k = 0.55f * r;
      line(d, col, x - k, y - k, x + k, y + k, px(2));
      line(d, col, x - k, y + k, x + k, y - k, px(2));
      break;
    }
    default:
      line(d, col, x - 0.6f * r, y, x + 0.6f * r, y, px(1.5f));
  }
}

// Runs in three stages: decide whether the window is due, open or close the popup to match, then
// draw it from the job. From the second lock on, mu stays held to the end, so the run's task
// cannot change the step or outcome halfway through a frame, and only job methods that expect the
// lock to be held may be called.
void jobWindow(App& app) {
  std::shared_ptr<meshDoc> doc = workOf(app).mdoc;
  std::shared_ptr<job> j = doc ? jobOf(app, *doc) : nullptr;
  const auto now = job::clock::now();
  bool show = false;
  // active() comes before the lock because it is not one of the methods called with mu held; mu is
  // not recursive.
  if (j && j->active()) {
    std::lock_guard l(j->mu);
    show = j->done || now - j->start >= kShowAfter;
  }
  if (!show) {
    if (ImGui::IsPopupOpen("##job")) {
      // ImGui closes a popup from inside its own Begin/End pair, so the popup is begun once more
      // just to be closed. EndPopup belongs only to a Begin that returned true.
      if (ImGui::BeginPopupModal("##job", nullptr, ImGuiWindowFlags_NoTitleBar)) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
      }
    }
    return;
  }

  // Two modal popups at the root level close each other: a dialog still
  // open when the run needs its window gives way to it.
  if (app.sh.m.kind != kNoDialog) closeModal(app);
  // Taken after closeModal, so that call runs without the job's lock.
  std::unique_lock lock(j->mu);
  if (!ImGui::IsPopupOpen("##job")) ImGui::OpenPopup("##job");
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // On a viewport 500 wide at scale 1 this gives min(560, 460) = 460. The floor of 1 below matters
  // on a tiny viewport, since ImGui reads a size of 0 as "fit the content", which is wanted for
  // the height only.
  const float width = std::min(px(560), vp->Size.x - px(40));
  ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, width), 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(28), px(24)));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, px(12));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 1);
  const bool open = ImGui::BeginPopupModal(
      "##job", nullptr,
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize |
          ImGuiWindowFlags_NoSavedSettings);
  // Popped before the early return, so the style stack is balanced whether or not the popup
  // opened.
  ImGui::PopStyleVar(3);
  if (!open) return;

  ImDrawList* d = ImGui::GetWindowDrawList();
  const prepState& pp = doc->pp;
  const int64_t done = pp.prog->Done.load(), total = pp.prog->Total.load();
  // 150 of 600 layers gives 0.25. A total of 0 gives 0 instead of a division by zero, and the
  // clamp covers two counters that are read one after the other and may not match.
  const double frac = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0;

  const ImVec2 title = textSize(fontSemiBold, j->title(), 15);
  {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    drawText(d, fontSemiBold, j->title(), 15, o.x, o.y, colText);
    ImGui::Dummy(ImVec2(1, title.y));
  }
  ImGui::Dummy(ImVec2(1, px(10)));
  const float w = std::max(1.0f, ImGui::GetContentRegionAvail().x);

  // This also updates the job's stored progress, which keeps the bar from moving back, so it needs
  // the lock although it looks like a plain query.
  const double all = j->overallAt(frac, now);
  const bool failed = j->failedLocked();
  {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const float h = px(10);
    d->AddRectFilled(o, ImVec2(o.x + w, o.y + h), u32(hex(0x2A2E34)), h / 2);
    if (all > 0)
      d->AddRectFilled(o, ImVec2(o.x + float(all) * w, o.y + h),
                       u32(hex(failed ? 0xF5B45A : 0x3D8FD6)), h / 2);
    ImGui::Dummy(ImVec2(w, h + px(6)));
  }
  {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const std::string pct = core::Sprintf("%.0f%%", 100 * all);
    const std::string el = fmtElapsed(j->elapsed(now));
    drawText(d, fontMono, pct, 12, o.x, o.y, hex(0xA3AAB4));
    const ImVec2 es = textSize(fontMono, el, 12);
    drawText(d, fontMono, el, 12, o.x + w - es.x, o.y, hex(0xA3AAB4));
    ImGui::Dummy(ImVec2(w, px(18) + px(8)));
  }

  for (int i = 0; i < 7; i++) {
    // An unused step takes up no height, so the window shrinks to the steps of this run.
    if (!j->use[size_t(i)]) continue;
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const float rh = px(26), cy = o.y + rh / 2;
    const job::row row = j->rowLocked(i, now, done, total);
    const std::string& label = row.label;
    const std::string& right = row.right;
    const ImVec4 col = hex(row.rgb);
    const int mark = row.mark;
    stepMark(d, mark, o.x + px(8), cy, u32(col));
    const ImVec2 ls = textSize(fontRegular, label, 13);
    drawText(d, fontRegular, label, 13, o.x + px(26), cy - ls.y / 2, col);
    if (!right.empty()) {
      const ImVec2 rs = textSize(fontMono, right, 12);
      drawText(d, fontMono, right, 12, o.x + w - rs.x, cy - rs.y / 2, hex(0xA3AAB4));
    }
    ImGui::Dummy(ImVec2(w, rh));
  }
  ImGui::Dummy(ImVec2(1, px(12)));

  if (!j->done) {
    // The button must stand first in the condition, or it would not be drawn when cancel is empty.
    // A click only calls cancel; the window stays in this branch until the job is marked done.
    if (secondaryButton("Cancel##job", px(120), px(36)) && doc->pp.cancel) doc->pp.cancel();
  } else {
    bool close = false;
    if (!j->msg.empty()) banner(j->warn || j->cut ? 1 : 2, j->msg);
    const bool saved = j->savedLocked();
    if (saved && j->islands > 0 && doc->pp.res) {
      // Offered only while a fix can change the file: the same supports
      // would write the same bytes again.
      const std::string spent = islandFixSpent(*doc);
      if (!j->note.empty()) banner(1, j->note);
      if (!spent.empty()) {
        // When the note already gives the same reason, the hint is left out so the text does not
        // appear twice.
        if (spent != j->note) hint(spent);
      } else if (primaryButton("Support them and slice again##job", 0, px(36))) {
        close = true;
        App* a = &app;
        // Held weakly so that a waiting task does not keep the document alive; if it is gone by
        // then, lock() passes on a null pointer.
        std::weak_ptr<meshDoc> wd = doc;
        app.Post([a, wd] { supportAndSliceAgain(*a, wd.lock()); });
      }
      // Same condition as the branch that drew the button, so the tooltip follows that button and
      // not the hint.
      if (spent.empty())
        itemTooltip(
            "Adds supports under what starts in mid-air (a few more passes at full\nresolution), "
            "then writes the file again.");
    }
    if (saved) {
      if (primaryButton("Open it in the viewer##job", px(220), px(36))) {
        close = true;
        App* a = &app;
        // Copied while mu is held, so the task does not have to read the job.
        const std::string path = j->path;
        app.Post([a, path] { a->OpenAt(path, 0); });
      }
      ImGui::SameLine();
    }
    if (secondaryButton("Close##job", px(120), px(36))) close = true;
    // These keys are read only once the job is done, so here they cannot dismiss a run in
    // progress.
    if (keyPressed(ImGuiKey_Escape) || keyPressed(ImGuiKey_Enter) || app.script.noJob) close = true;
    if (close) {
      // Closing the popup alone would not be enough: the next frame would find the job still
      // active and open it again.
      j->closed = true;
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::EndPopup();
}

}  // namespace ui
