// Moving objects across the plate: what lies under a canvas pixel (the
// selected model in its own coordinates, the others on their placed
// meshes), the drag on the plane of the grabbed point with 0.5 mm snapping
// and the plate limits, and the position label.
#include "ui/workspace/view/movedrag.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

// Finds the shared pointer that owns md by comparing addresses in the plate list, since the
// callers hold only a reference. A document that is not on the plate gives null, and objectAt then
// reports no hit for it.
meshDocPtr sharedOf(App& app, const meshDoc& md) {
  for (const meshDocPtr& d : workOf(app).plate)
    if (d.get() == &md) return d;
  return nullptr;
}

}  // namespace

objectHit objectAt(App& app, meshDoc& md, float x, float y) {
  objectHit out;
  if (viewOf(app, md).fboW == 0) return out;
  const worldRay r = viewOf(app, md).ray(x, y);
  float best = std::numeric_limits<float>::infinity();
  meshDocPtr cand;
  const pickResult p = viewOf(app, md).pickAt(md.full, r.origin, r.dir);
  if (p.tri >= 0) {
    // The pick point is in model coordinates. The placement brings it to plate coordinates, so its
    // distance can be compared with h.t of the other meshes below.
    const glm::vec3 w = glm::vec3(md.placed.model * glm::vec4(p.point, 1.0f));
    best = glm::length(w - r.origin);
    cand = sharedOf(app, md);
  }
  const size_t n = std::min(viewStateOf(app).othersM.size(), viewStateOf(app).othersOf.size());
  for (size_t i = 0; i < n; i++) {
    const rayHitResult h = rayHit(viewStateOf(app).othersM[i], r.origin, r.dir);
    // The strict comparison keeps the selected object when another one lies at exactly the same
    // distance.
    if (h.tri >= 0 && h.t < best) {
      best = h.t;
      cand = viewStateOf(app).othersOf[i];
    }
  }
  if (!cand) return out;
  out.md = cand;
  out.point = r.origin + r.dir * best;
  return out;
}

float snapHalf(float v) { return std::round(2 * v) / 2; }

// Positions count from the plate centre. Clamping comes after snapping, so an object at the edge
// may sit off the 0.5 mm grid: with pw 200 and fw 40.5 the limit is 79.75, and 79.9 snaps to 80
// and ends at 79.75. A footprint wider than the plate gets the limit 0.
glm::vec2 dragPosition(glm::vec2 p, bool free, float fw, float fd, float pw, float pd) {
  if (!free) p = {snapHalf(p.x), snapHalf(p.y)};
  const float Lx = std::max(0.0f, (pw - fw) / 2), Ly = std::max(0.0f, (pd - fd) / 2);
  // NaN footprints keep the object centred rather than propagating.
  return {std::isfinite(Lx) ? std::clamp(p.x, -Lx, Lx) : 0.0f,
          std::isfinite(Ly) ? std::clamp(p.y, -Ly, Ly) : 0.0f};
}

bool moveDragInput(App& app, meshDoc& md, bool hovered, float x, float y) {
  const ImGuiIO& io = ImGui::GetIO();
  const float mx = io.MousePos.x - x, my = io.MousePos.y - y;
  if (!viewStateOf(app).mdrag.of(app).active) {
    if (!hovered || !ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return false;
    const objectHit hit = objectAt(app, md, mx, my);
    if (!hit.md) return false;
    meshDoc& o = *hit.md;
    int wait = 0;
    if (hit.md.get() != &md) {
      selectObj(app, hit.md);
      wait = 2;
    }
    const mesh::Box b = o.full.RotatedBounds(o.cur.Rot(), o.scale);
    moveDrag& g = viewStateOf(app).mdrag.of(app);
    g = moveDrag{};
    g.active = true;
    g.wait = wait;
    // The tracking plane stays at the height of the grabbed point for the whole drag, so that
    // point keeps under the mouse.
    g.z = hit.point.z;
    g.grab = hit.point;
    g.x0 = o.pp.x;
    g.y0 = o.pp.y;
    g.lo = b.Lo;
    g.hi = b.Hi;
    // This comes before the first change of pp; a release without movement pops the newest undo
    // entry again.
    o.pushEdit();
    o.autoApply = false;
    return true;
  }

  moveDrag& g = viewStateOf(app).mdrag.of(app);
  ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
  // After a press that changed the selection, two calls pass without tracking. The button check
  // below still runs in them, so a quick release ends the drag.
  if (g.wait > 0) {
    g.wait--;
  } else if (glm::vec3 hit; viewOf(app, md).planeAt(mx, my, g.z, hit)) {
    // The start position plus the way from the grabbed point, so the object does not jump to the
    // mouse: x0 10, grab 120 and hit 127.3 give 17.3, snapped to 17.5.
    const glm::vec2 proposed(hit.x + g.x0 - g.grab.x, hit.y + g.y0 - g.grab.y);
    const float pw = float(md.opt.PlateW), pd = float(md.opt.PlateH);
    const glm::vec2 p =
        dragPosition(proposed, io.KeyShift, g.hi.X - g.lo.X, g.hi.Y - g.lo.Y, pw, pd);
    if (p.x != md.pp.x || p.y != md.pp.y) {
      md.pp.x = p.x;
      md.pp.y = p.y;
      g.moved = true;
      md.placed = placeModel(md.scale, pw / 2 + p.x, pd / 2 + p.y, float(md.opt.LiftMM),
                             md.cur.Rot(), g.lo, g.hi);
    }
    g.label = core::Sprintf("X %+.1f  Y %+.1f mm", double(md.pp.x), double(md.pp.y));
  }
  if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) return true;
  g.active = false;
  g.label.clear();
  // moved stays set once the position has changed, so a drag that returns to its start is applied
  // too.
  if (g.moved) {
    md.apply(md.curName, md.cur);
  } else if (!md.undo.empty()) {
    md.undo.pop_back();
  }
  return true;
}

void drawCursorLabel(const std::string& label) {
  if (label.empty()) return;
  const float s = uiScale;
  const ImVec2 m = ImGui::GetIO().MousePos;
  const float tx = m.x + 16 * s, ty = m.y - 10 * s;
  const ImVec2 ts = textSize(fontMedium, label, 12);
  ImDrawList* d = dl();
  d->AddRectFilled(ImVec2(tx - 6 * s, ty - 3 * s), ImVec2(tx + ts.x + 6 * s, ty + ts.y + 3 * s),
                   u32(hexA(0x181B1F, 0.92f)), 5);
  drawText(d, fontMedium, label, 12, tx, ty, hex(0xE6E8EB));
}

void drawMoveLabel(App& app) { drawCursorLabel(viewStateOf(app).mdrag.of(app).label); }

}  // namespace ui
