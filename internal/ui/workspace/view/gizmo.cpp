// The rotation rings: their screen geometry at a constant pixel radius, the
// hover test that prefers the front halves, the drag that turns the model
// about a plate axis (previewed in the view between full re-scores at most
// every 150 ms) and the drawing with the angle label.
#include "ui/workspace/view/gizmo.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/movedrag.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr auto kRescoreEvery = std::chrono::milliseconds(150);

// The plane (U, V) of each ring.
const std::array<std::array<glm::vec3, 2>, 3> kRingPlanes{{
    {glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)},
    {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)},
    {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)},
}};
const std::array<mesh::Vec, 3> kAxes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const std::array<uint32_t, 3> kRingColours{0xF07A62, 0x6CC87C, 0x6AA8F0};

glm::vec3 ringCentre(const gizmo& g, const meshDoc& md) {
  if (g.active) return g.ctr;
  return (md.placed.box[0] + md.placed.box[1]) * 0.5f;
}

// The model is drawn turned without scoring the rotation.
void previewRot(meshDoc& md, const mesh::Rot& R) { md.placed = md.placedBy(R, md.scale); }

mesh::Rot turned(const gizmo& g, double deg) {
  return mesh::AxisAngle(kAxes[size_t(g.axis)], deg * kPi / 180).Mul(g.startRot);
}

}  // namespace

float segDist(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float l2 = glm::dot(ab, ab);
  float t = l2 == 0 ? 0 : glm::dot(p - a, ab) / l2;
  t = std::clamp(t, 0.0f, 1.0f);
  return glm::length(a + t * ab - p);
}

double tiltStepDeg(int index) {
  return kTiltSteps[size_t(std::clamp(index, 0, int(kTiltSteps.size()) - 1))];
}

double dragDegrees(glm::vec2 m, glm::vec2 m0, glm::vec2 tan, bool fine) {
  return (fine ? 0.1 : 0.4) * double(glm::dot(m - m0, tan));
}

double snapDegrees(double deg, double step, bool fine) {
  if (fine || !(step > 0)) return deg;
  return step * std::round(deg / step) + 0.0;  // no "-0°" label
}

gizmoRingSet gizmoRings(const meshView& v, float radiusPx, const glm::vec3& centre) {
  gizmoRingSet r;
  if (v.fboW <= 0) return r;
  const screenPoint c = v.project(centre);
  if (!c.ok) return r;
  const glm::vec3 eye = v.eye();
  const glm::vec3 d = glm::normalize(v.target - eye);
  glm::vec3 side = glm::cross(d, glm::vec3(0, 0, 1));
  if (!(glm::length(side) >= 1e-4f)) side = glm::vec3(1, 0, 0);
  side = glm::normalize(side);
  const screenPoint c1 = v.project(centre + side);
  if (!c1.ok) return r;
  const float pxPerMM = std::hypot(c1.x - c.x, c1.y - c.y);
  if (!(pxPerMM > 0)) return r;
  const float radius = radiusPx / pxPerMM;
  for (size_t k = 0; k < 3; k++) {
    const glm::vec3 U = kRingPlanes[k][0], V = kRingPlanes[k][1];
    for (int j = 0; j < kRingPoints; j++) {
      const float th = float(j) / 72.0f * float(2 * kPi);
      const glm::vec3 P = centre + radius * (std::cos(th) * U + std::sin(th) * V);
      const screenPoint q = v.project(P);
      if (!q.ok) return gizmoRingSet{};
      r.pts[k][size_t(j)] = {q.x, q.y};
      r.front[k][size_t(j)] = glm::dot(P - centre, eye - centre) >= 0;
    }
  }
  r.centre = {c.x, c.y};
  r.ok = true;
  return r;
}

ringHover hoverRing(const gizmoRingSet& r, glm::vec2 m, float s) {
  ringHover h;
  if (!r.ok) return h;
  float thr = 7 * s;
  for (int k = 0; k < 3; k++)
    for (int j = 1; j < kRingPoints; j++) {
      const float d = segDist(m, r.pts[size_t(k)][size_t(j - 1)], r.pts[size_t(k)][size_t(j)]);
      if (d < thr && (r.front[size_t(k)][size_t(j)] || d < 4 * s)) {
        h = {k, j};
        thr = d;
      }
    }
  return h;
}

bool rotateGizmo(App& app, meshDoc& md, float x, float y) {
  const float s = uiScale;
  gizmo& g = viewStateOf(app).giz.of(app);
  const gizmoRingSet rings = gizmoRings(viewOf(app, md), 90 * s, ringCentre(g, md));
  if (!rings.ok) return false;
  const ImGuiIO& io = ImGui::GetIO();
  const glm::vec2 m(io.MousePos.x - x, io.MousePos.y - y);

  ringHover h;
  if (!g.active && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
    h = hoverRing(rings, m, s);

  if (h.ring >= 0 && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    const auto& P = rings.pts[size_t(h.ring)];
    glm::vec2 t = P[size_t(std::min(h.seg + 2, 72))] - P[size_t(std::max(h.seg - 3, 0))];
    if (glm::length(t) < 1) t = {-(m.y - rings.centre.y), m.x - rings.centre.x};
    if (glm::length(t) > 0) {
      md.pushEdit();
      md.autoApply = false;
      const glm::vec3 ctr = ringCentre(g, md);
      g = gizmo{};
      g.axis = h.ring;
      g.active = true;
      g.ctr = ctr;
      g.m0 = m;
      g.tan = t / glm::length(t);
      g.startRot = md.cur.Rot();
    }
  }

  if (g.active) {
    const bool fine = io.KeyShift;
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      g.deg = dragDegrees(m, g.m0, g.tan, fine);
      const double a = snapDegrees(g.deg, tiltStepDeg(viewStateOf(app).tiltStep), fine);
      if (a != g.shown) {
        g.shown = a;
        const mesh::Rot R = turned(g, a);
        const auto now = std::chrono::steady_clock::now();
        if (now - g.evalAt <= kRescoreEvery) {
          previewRot(md, R);
        } else {
          md.setRot("Manual", R);
          g.evalAt = now;
        }
      }
      g.label = core::Sprintf(fine ? "%+.1f°" : "%+.0f°", g.shown);
    } else {
      g.active = false;
      if (g.shown != 0) {
        md.setRot("Manual", turned(g, g.shown));
      } else {
        md.apply(md.curName, md.cur);
      }
    }
  }
  if (!g.active) {
    g.label.clear();
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) g.axis = -1;
  }
  g.hover = h.ring;
  if (h.ring >= 0 || g.active) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return h.ring >= 0 || g.active;
}

void drawGizmo(App& app, meshDoc& md, float x, float y) {
  const float s = uiScale;
  const gizmo& g = viewStateOf(app).giz.of(app);
  const gizmoRingSet rings = gizmoRings(viewOf(app, md), 90 * s, ringCentre(g, md));
  if (!rings.ok) return;
  ImDrawList* d = dl();
  for (int k = 0; k < 3; k++) {
    float w = 2 * s;
    if (k == g.hover) {
      w = 3.5f * s;
    } else if (g.active && k == g.axis) {
      w = 7 * s;
    }
    const auto& P = rings.pts[size_t(k)];
    for (int j = 1; j < kRingPoints; j++) {
      const float alpha = rings.front[size_t(k)][size_t(j)] ? 1.0f : 0.3f;
      d->AddLine(ImVec2(x + P[size_t(j - 1)].x, y + P[size_t(j - 1)].y),
                 ImVec2(x + P[size_t(j)].x, y + P[size_t(j)].y),
                 u32(hexA(kRingColours[size_t(k)], alpha)), w);
    }
  }
  if (!g.label.empty()) drawCursorLabel(g.label);
}

}  // namespace ui
