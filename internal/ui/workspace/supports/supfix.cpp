// The support problem list under the Supports panel with its fix buttons,
// the problem tour of the model view and its markers on the model canvas.
#include "ui/workspace/supports/supfix.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/shell/start.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/issues.h"
#include "ui/viewer/layerview.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/job/previewmarks.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/supports/state.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

using namespace supfixMath;

// The plate's handle of a document; none when it left the plate.
std::shared_ptr<meshDoc> handleOf(App& app, const meshDoc& doc) {
  for (const meshDocPtr& p : workOf(app).plate) {
    if (p.get() == &doc) return p;
  }
  return workOf(app).mdoc.get() == &doc ? workOf(app).mdoc : nullptr;
}

const support::Result* supportResult(const meshDoc& doc) {
  return doc.pp.res && doc.pp.res->Sup ? &*doc.pp.res->Sup : nullptr;
}

// The drops of one reason, in their order.
std::vector<glm::vec3> dropsOf(const support::Result& sup, int reason) {
  std::vector<glm::vec3> out;
  for (const support::Drop& d : sup.Drops) {
    if (int(d.Why) == reason) out.emplace_back(d.P.X, d.P.Y, d.P.Z);
  }
  return out;
}

viewMode& prepareMode(App& app) { return app.sh.mode(workspaceTab::prepare); }

// The preview document shown by the Layers pane is the model's own.
bool paneShows(const App& app, const std::shared_ptr<document>& d) {
  return d && currentDoc(app) == d;
}

// The tour of the document's problems.
problemTour& tourOf(App& app, const meshDoc& doc) { return supportsOf(app).tours.of(doc); }

void saveView(App& app, meshDoc& doc) {
  problemTour& t = tourOf(app, doc);
  if (t.back) return;
  auto b = std::make_shared<lookBack>();
  b->cam = static_cast<const orbit&>(viewOf(app, doc));
  b->mode = prepareMode(app);
  if (const previewState* pv = workOf(app).preview.get(); pv && pv->d) {
    const document& d = *pv->d;
    b->layer = d.layer;
    if (d.viewer) {
      b->zoom = d.viewer->zoom;
      b->pan = {d.viewer->pan.x, d.viewer->pan.y};
    }
    b->cut = true;
  }
  t.back = std::move(b);
}

// Runs a fresh preparation of the document.
void again(App* a, const std::weak_ptr<meshDoc>& w) {
  if (std::shared_ptr<meshDoc> d = w.lock()) runPrepare(*a, d);
}

std::vector<fix> reasonFixes(App& app, meshDoc& doc, int reason) {
  App* a = &app;
  std::weak_ptr<meshDoc> w = handleOf(app, doc);
  switch (reason) {
    case support::NoWayDown:
      return {{"Try other angles...", "Orientations that need fewer, easier supports.",
               [a] { openModal(*a, kOrientDialog); }}};
    case support::TooLow:
      return {{"Raise the model 2 mm", "More room under it for supports.", [a, w] {
                 std::shared_ptr<meshDoc> d = w.lock();
                 if (!d) return;
                 d->opt.LiftMM += 2;
                 d->apply(d->curName, d->cur);
                 runPrepare(*a, d);
               }}};
    case support::NotOnModel:
      return {
          {"Let supports stand on the model", "They leave a small mark where they stand.", [a, w] {
             std::shared_ptr<meshDoc> d = w.lock();
             if (!d) return;
             d->pp.onModel = true;
             runPrepare(*a, d);
           }}};
    case support::PastEdge:
      return bedFixes(app, doc);
    default:
      return {};
  }
}

// The pulsing rings of one shown point; the points of one tour (owner)
// pulse together.
void pointRings(const ImVec2& at, const ImVec4& col, bool current, bool visible,
                const std::string& tip, const void* owner) {
  ImDrawList* d = dl();
  const float s = uiScale;
  if (!visible) {
    ImVec4 faint = col;
    faint.w = 0.3f;
    d->AddCircle(at, 5 * s, u32(faint), 16, 1 * s);
    return;
  }
  const float beat = pulse(owner, 0);
  const float r = 7 * s + 2 * s * beat;
  d->AddCircle(at, r, u32(col), 20, 2 * s);
  if (current) d->AddCircle(at, 8 * s + r + 4 * s * beat, u32(hex(0xFFBF33)), 24, 2 * s);
  const ImVec2 m = ImGui::GetIO().MousePos;
  const float dx = m.x - at.x, dy = m.y - at.y;
  if (dx * dx + dy * dy < r * r) ImGui::SetTooltip("%s", tip.c_str());
}

}  // namespace

void fixRow(const std::vector<fix>& fixes) {
  const float s = uiScale;
  const float x0 = ImGui::GetCursorScreenPos().x, aw = availW();
  std::vector<float> widths;
  widths.reserve(fixes.size());
  for (const fix& f : fixes)
    widths.push_back(textSize(fontMedium, visible(f.label), 12).x + 24 * s);
  const std::vector<slot> slots = flowRow(widths, aw, 6 * s);
  for (size_t i = 0; i < fixes.size(); i++) {
    if (i > 0) {
      if (slots[i].line == slots[i - 1].line) {
        ImGui::SameLine(0, 6 * s);
      } else {
        ImGui::SetCursorScreenPos(ImVec2(x0, ImGui::GetCursorScreenPos().y));
      }
    }
    // The button takes design points; the width was measured in pixels.
    if (secondaryButton(fixes[i].label, widths[i] / s, 28) && fixes[i].run) fixes[i].run();
    itemTooltip(fixes[i].tip);
  }
  ImGui::Dummy(ImVec2(1, 4 * s));
}

void supportFixes(App& app, meshDoc& doc) {
  const support::Result* sup = supportResult(doc);
  if (sup) {
    std::array<int, 7> counts{};
    for (const support::Drop& d : sup->Drops) {
      if (d.Why < counts.size()) counts[d.Why]++;
    }
    App* a = &app;
    std::weak_ptr<meshDoc> w = handleOf(app, doc);
    for (const int r : kReasonOrder) {
      const int c = counts[size_t(r)];
      if (c <= 0) continue;
      ImGui::PushID(r);
      const std::string msg = countMessage(r, c);
      if (r == support::TooClose) {
        hint(msg);
      } else {
        banner(1, msg);
      }
      std::vector<fix> fixes = reasonFixes(app, doc, r);
      const problemTour& t = tourOf(app, doc);
      const bool shown = t.shown == r + 1;
      fixes.push_back({showLabel(shown, t.sel, c),
                       shown && c > 1 ? "Turn to the next one."
                                      : "Mark them on the model in red and turn to the first.",
                       [a, w, r] {
                         if (std::shared_ptr<meshDoc> d = w.lock()) showDrops(*a, *d, r);
                       }});
      if (shown) fixes.push_back(doneFix(app, doc));
      fixRow(fixes);
      ImGui::PopID();
    }
  }
  islandFixes(app, doc);
}

void islandFixes(App& app, meshDoc& doc) {
  // The islands the preview's list shows, as Analyze and the layer view count them.
  const int n = previewIslands(app, doc);
  if (n <= 0) return;
  prepState& pp = doc.pp;
  ImGui::PushID("islands");
  banner(1, core::Sprintf("%d island%s still start%s in mid-air in the layer preview.", n,
                          n != 1 ? "s" : "", n == 1 ? "s" : ""));
  App* a = &app;
  std::weak_ptr<meshDoc> w = handleOf(app, doc);
  std::vector<fix> fixes;
  // The automatic fix only while it can still change the result.
  const std::string spent = islandFixSpent(doc);
  if (!spent.empty()) {
    hint(spent);
  } else {
    fixes.push_back({pp.fixing ? "Supporting...##fixisl" : "Support them##fixisl",
                     "Check the layers at full resolution and add supports under\nwhatever "
                     "starts in mid-air (a few passes).",
                     [a, w] { fixIslandsThen(*a, w.lock(), nullptr); }});
  }
  if (pp.density < int(support::Densities.size()) - 1) {
    fixes.push_back(
        {"Denser supports", "More points everywhere: fewer islands, more marks.", [a, w] {
           std::shared_ptr<meshDoc> d = w.lock();
           if (!d) return;
           d->pp.density += 1;
           again(a, w);
         }});
  }
  fixes.push_back({"Show me##islands", "Open the layer view at the first one.", [a, w] {
                     std::shared_ptr<meshDoc> d = w.lock();
                     if (!d) return;
                     saveView(*a, *d);
                     prepareMode(*a) = viewMode::split;
                     stepIsland(*a, +1);
                   }});
  if (tourOf(app, doc).back) fixes.push_back(doneFix(app, doc));
  const bool off = pp.fixing || pp.busy;
  if (off) ImGui::BeginDisabled();
  fixRow(fixes);
  if (off) ImGui::EndDisabled();
  ImGui::PopID();
}

std::vector<fix> bedFixes(App& app, meshDoc& doc) {
  const support::Result* sup = supportResult(doc);
  if (!sup) return {};
  const prep::Prepared& res = *doc.pp.res;
  if (!res.Printer) return {};
  const prep::Printer& pr = *res.Printer;
  if (pr.ResX <= 0 || pr.ResY <= 0 || !(pr.PxX > 0) || !(pr.PxY > 0)) return {};
  const mesh::Box b = res.Placed.Bounds();
  std::vector<glm::vec2> pts;
  for (const support::Drop& d : sup->Drops) {
    if (d.Why == support::PastEdge) pts.emplace_back(d.P.X, d.P.Y);
  }
  const bedPlan plan = planBed(pr.PlateW(), pr.PlateH(), b.Lo, b.Hi, pts, doc.pp.x, doc.pp.y);
  App* a = &app;
  std::weak_ptr<meshDoc> w = handleOf(app, doc);
  switch (plan.kind) {
    case bedMove: {
      const float dx = plan.dx, dy = plan.dy;
      return {{core::Sprintf("Move it %.1f mm in", std::hypot(double(dx), double(dy))),
               "Move the model away from the edge so its supports stand on the printing area, "
               "and generate again.",
               [a, w, dx, dy] {
                 std::shared_ptr<meshDoc> d = w.lock();
                 if (!d) return;
                 d->pushEdit();
                 d->autoApply = false;
                 d->pp.x += dx;
                 d->pp.y += dy;
                 runPrepare(*a, d);
               }}};
    }
    case bedShrink: {
      const int p = plan.pct;
      return {{core::Sprintf("Shrink to %d%% and centre", p),
               core::Sprintf("Scale the model to %d%% of its size now (%.1f × %.1f mm) and move it "
                             "to the middle of the plate, so its supports fit on the printing "
                             "area; then generate again. Undo (Ctrl+Z) puts it back.",
                             p, double(plan.w), double(plan.h)),
               [a, w, p] {
                 std::shared_ptr<meshDoc> d = w.lock();
                 if (!d) return;
                 d->pushEdit();
                 d->autoApply = false;
                 d->pp.x = d->pp.y = 0;
                 d->scale *= float(p) / 100;
                 d->setRot(d->curName, d->cur.Rot());
                 search(*a, *d);
                 runPrepare(*a, d);
               }}};
    }
    case bedCentre:
      return {{"Move to the middle", "Centre the model on the plate and generate again.", [a, w] {
                 std::shared_ptr<meshDoc> d = w.lock();
                 if (!d) return;
                 d->pushEdit();
                 d->autoApply = false;
                 d->pp.x = d->pp.y = 0;
                 runPrepare(*a, d);
               }}};
    default:
      return {};
  }
}

fix doneFix(App& app, meshDoc& doc) {
  App* a = &app;
  std::weak_ptr<meshDoc> w = handleOf(app, doc);
  return {"Done##look", "Stop showing the problems and put the view back as it was (Esc).", [a, w] {
            if (std::shared_ptr<meshDoc> d = w.lock()) lookDone(*a, *d);
          }};
}

void showDrops(App& app, meshDoc& doc, int reason) {
  const support::Result* sup = supportResult(doc);
  if (!sup) return;
  const std::vector<glm::vec3> pts = dropsOf(*sup, reason);
  const int n = int(pts.size());
  if (n == 0) return;
  problemTour& t = tourOf(app, doc);
  saveView(app, doc);
  if (t.shown == reason + 1) {
    t.sel = ((t.sel + 1) % n + n) % n;
  } else {
    t.shown = reason + 1;
    t.sel = 0;
  }
  const glm::vec3 p = pts[size_t(t.sel)];
  viewMode& mode = prepareMode(app);
  if (mode == viewMode::layers) {
    mode = viewMode::view3D;
  } else if (mode == viewMode::split) {
    const int l = previewLayerAt(app, doc, p.z);
    const previewState* pv = workOf(app).preview.get();
    if (l >= 0 && pv && paneShows(app, pv->d)) requestLayer(app, l);
  }
  lookAt(app, doc, 45, p);
}

void lookAt(App& app, meshDoc& doc, float dist, const glm::vec3& p) {
  meshView& v = viewOf(app, doc);
  const float yaw0 = v.yaw;
  v.target = p;
  v.dist = dist;
  v.dirty = true;
  float yaw = 0, pitch = 0;
  if (freeDirection(doc.full, v.model, yaw0, dist, p, yaw, pitch)) {
    v.yaw = yaw;
    v.pitch = pitch;
  }
}

void lookDone(App& app, meshDoc& doc) {
  problemTour& t = tourOf(app, doc);
  t.shown = 0;
  t.sel = 0;
  std::shared_ptr<lookBack> b = std::move(t.back);
  t.back.reset();
  if (const previewState* pv = workOf(app).preview.get(); pv && pv->d) {
    document& d = *pv->d;
    d.issues.selected = -1;
    if (b && b->cut) {
      if (d.viewer) {
        d.viewer->zoom = b->zoom;
        d.viewer->pan = ImVec2(b->pan.x, b->pan.y);
      }
      if (b->layer >= 0 && paneShows(app, pv->d)) requestLayer(app, b->layer);
    } else if (d.viewer) {
      d.viewer->zoom = 1;
      d.viewer->pan = ImVec2(0, 0);
    }
  }
  meshView& v = viewOf(app, doc);
  if (b) {
    static_cast<orbit&>(v) = b->cam;
    prepareMode(app) = b->mode;
  }
  v.dirty = true;
}

void syncProblem(App& app, meshDoc& doc, bool show) {
  prepState& pp = doc.pp;
  supportsState& ss = supportsOf(app);
  const problemTour& t = tourOf(app, doc);
  const support::Result* sup = supportResult(doc);
  if (ss.devDrops && show && sup && !pp.busy) {
    const previewState* pv = workOf(app).preview.get();
    const bool current = pv && pv->d && pv->key == previewKey(app, doc);
    if (current || prepareMode(app) == viewMode::view3D) {
      ss.devDrops = false;
      if (t.shown > 0) showDrops(app, doc, t.shown - 1);
    }
  }
  // The key names the result object (its address and installation count)
  // and the shown reason.
  std::string key;
  if (show && t.shown != 0 && sup && prepKey(app, doc) == pp.resKey) {
    key = core::Sprintf("%p:%d:%d", static_cast<const void*>(sup), pp.resGen, t.shown);
  }
  meshView& v = viewOf(app, doc);
  if (key == v.problemKey) return;
  v.problemKey = key;
  const bool gl = viewStateOf(app).views.of(doc).gl;
  if (key.empty()) {
    if (gl) v.setProblem(nullptr, nullptr);
    return;
  }
  const markerMeshes m = buildMarkers(doc.full, v.model, dropsOf(*sup, t.shown - 1));
  if (gl) v.setProblem(&m.onModel, &m.inWorld);
}

void dropMarkers(App& app, meshDoc& doc, float ox, float oy) {
  const problemTour& t = tourOf(app, doc);
  const support::Result* sup = supportResult(doc);
  if (t.shown == 0 || !sup) return;
  const int reason = t.shown - 1;
  const ImVec4 col = hex(reason == support::TooClose ? 0x9FD2FF : 0xF5B45A);
  const char* phrase = dropShortText(reason);
  const meshView& v = viewOf(app, doc);
  const bool cutOn = v.cut > 0 && v.cut < 1e8f;
  int k = 0;
  for (const glm::vec3& P : dropsOf(*sup, reason)) {
    const int index = k++;
    if (cutOn && P.z > v.cut) continue;
    const screenPoint q = v.project(P);
    if (!q.ok) continue;
    const bool seen = v.visibleAt(q.x, q.y, 1, P);
    pointRings(ImVec2(ox + q.x, oy + q.y), col, index == t.sel, seen,
               core::Sprintf("No support here: %s\nZ %.1f mm", phrase, double(P.z)), &t);
  }
}

bool lookDonePill(App& app, meshDoc& doc, float x, float y, float w) {
  const problemTour& t = tourOf(app, doc);
  if (!t.back && t.shown == 0) return false;
  const float s = uiScale;
  const std::string label = "Done: back to the normal view  (Esc)##lookdone";
  const float pw = 20 * s + textSize(fontMedium, visible(label), 12).x;
  ImGui::SetCursorScreenPos(ImVec2(x + (w - pw) / 2, y + 60 * s));
  bool done = pill(label, hex(0xFFB81F), hex(0x1A1206));
  itemTooltip("Stop showing the problems and put the view back as it was before Show me.");
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && !ImGui::IsAnyItemActive() &&
      !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
    done = true;
  }
  if (done) lookDone(app, doc);
  return true;
}

// The selected object's first tour (reason 0, or reason 3 with
// QUILLOMER_DROPS=nomodel) starts once a result is there.
bool dropsKeyword(App& app, const std::string& w) {
  if (w != "drops") return false;
  if (!workOf(app).mdoc) return true;
  tourOf(app, *workOf(app).mdoc).shown =
      app.script.drops == "nomodel" ? support::NotOnModel + 1 : 1;
  supportsOf(app).devDrops = true;
  return true;
}

}  // namespace ui
