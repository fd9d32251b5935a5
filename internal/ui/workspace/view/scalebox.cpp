// The scale box: handle geometry, the build-volume cap, snapping of the
// drag factor (whole percent of absolute scale, or 0.5 mm along a stretched
// axis), the live preview of uniform scaling, the commit on release, and the
// drawing of edges, handles and the size label.
#include "ui/workspace/view/scalebox.h"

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
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/transform.h"
#include "ui/workspace/view/movedrag.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

// Indexed by sbAxis: X, Y, Z.
const std::array<uint32_t, 3> kAxisColours{0xF07A62, 0x6CC87C, 0x6AA8F0};

glm::vec3 boxCentre(const worldBox& b) { return (b[0] + b[1]) * 0.5f; }

}  // namespace

// For corners, bit 0 of h picks the high X side, bit 1 high Y and bit 2 high Z: h = 5 is (hi.x,
// lo.y, hi.z). The face handles start from the box centre and move one coordinate onto their face.
glm::vec3 sbPoint(int h, const worldBox& b) {
  const glm::vec3 &lo = b[0], &hi = b[1];
  if (h >= 0 && h < 8) return {h & 1 ? hi.x : lo.x, h & 2 ? hi.y : lo.y, h & 4 ? hi.z : lo.z};
  glm::vec3 c = boxCentre(b);
  switch (h) {
    case 8:
      c.x = lo.x;
      break;
    case 9:
      c.x = hi.x;
      break;
    case 10:
      c.y = lo.y;
      break;
    case 11:
      c.y = hi.y;
      break;
    default:
      c.z = hi.z;
      break;
  }
  return c;
}

// Corners and the top handle measure from the centre of the bottom face, side handles from the box
// centre. This matches sbScaled, which holds the XY centre and the bottom still.
glm::vec3 sbAnchor(int h, const worldBox& b) {
  glm::vec3 c = boxCentre(b);
  if (h < 8 || h == 12) c.z = b[0].z;
  return c;
}

int sbAxis(int h) {
  if (h == 8 || h == 9) return 0;
  if (h == 10 || h == 11) return 1;
  if (h == 12) return 2;
  return -1;
}

// An extent or limit that is not positive puts no bound on its axis. Size 50 × 100 × 20 in limits
// 200 × 200 × 180 allows 4, 2 and 9, so a uniform drag stops at 2.
float sbFactorMax(int axis, const glm::vec3& e, const glm::vec3& limits) {
  float best = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; i++) {
    if (axis >= 0 && i != axis) continue;
    if (e[i] > 0 && limits[i] > 0) best = std::min(best, limits[i] / e[i]);
  }
  return best;
}

float sbSnap(float raw, int axis, const glm::vec3& ext, float scale, bool fine,
             const glm::vec3& limits) {
  const float cap = sbFactorMax(axis, ext, limits);
  // A NaN factor counts as no change. The cap is applied after the lower bound and so wins over
  // it.
  float f = std::isnan(raw) ? 1.0f : raw;
  f = std::min(std::max(f, 0.01f), cap);
  if (!fine) {
    if (axis < 0) {
      // Rounds the resulting absolute scale, not the factor: scale 0.5 and f 1.234 give 0.617,
      // rounded to 0.62, so f becomes 1.24. The result stays at 1 % or more.
      if (scale > 0) f = std::max(std::round(f * scale * 100) / 100, 0.01f) / scale;
    } else if (const float e = ext[axis]; e > 0) {
      // Rounds the resulting length: 20 mm and f 1.234 give 24.68 mm, rounded to 24.5, so f
      // becomes 1.225.
      f = std::max(std::round(2 * e * f) / 2, 0.5f) / e;
    }
    // Rounding can step over the cap again: 100.3 mm at the limit would round to 100.5. The limit
    // wins, even off the grid.
    f = std::min(f, cap);
  }
  return f;
}

worldBox sbScaled(const worldBox& box0, const glm::vec3& ext, int axis, float f) {
  glm::vec3 k(1, 1, 1);
  if (axis < 0) {
    k = glm::vec3(f);
  } else {
    k[axis] = f;
  }
  const glm::vec3 size = ext * k;
  const glm::vec3 c = boxCentre(box0);
  const float z0 = box0[0].z;
  return {glm::vec3(c.x - size.x / 2, c.y - size.y / 2, z0),
          glm::vec3(c.x + size.x / 2, c.y + size.y / 2, z0 + size.z)};
}

glm::vec3 sbLimits(const meshDoc& md) {
  return {float(md.opt.PlateW), float(md.opt.PlateH), float(md.opt.MaxZ) - md.placed.lift};
}

bool scaleBoxInput(App& app, meshDoc& md, float x, float y) {
  scaleBox& sb = viewStateOf(app).sbox.of(app);
  meshView& v = viewOf(app, md);
  if (v.fboW == 0) return false;
  sb.hover = -1;
  const float s = uiScale;
  const ImGuiIO& io = ImGui::GetIO();
  const glm::vec2 m(io.MousePos.x - x, io.MousePos.y - y);

  if (!sb.active && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
    // The catch radius shrinks to the nearest handle found so far, so of several handles close
    // together the nearest one is taken.
    float best = 9 * s;
    for (int h = 0; h < kScaleHandles; h++) {
      const screenPoint p = v.project(sbPoint(h, v.box));
      if (!p.ok) continue;
      const float d = std::hypot(p.x - m.x, p.y - m.y);
      if (d < best) {
        best = d;
        sb.hover = h;
      }
    }
  }

  if (sb.hover >= 0 && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    const screenPoint a = v.project(sbAnchor(sb.hover, v.box));
    const screenPoint h = v.project(sbPoint(sb.hover, v.box));
    const glm::vec2 dir(h.x - a.x, h.y - a.y);
    // The drag divides by the squared length of dir, so a handle that appears within a pixel of
    // its anchor, such as a face seen end-on, cannot be dragged from this angle.
    if (a.ok && h.ok && glm::dot(dir, dir) > 1) {
      sb.handle = sb.hover;
      sb.active = true;
      sb.anchor = {a.x, a.y};
      sb.dir = dir;
      // Size, box and screen direction are frozen at the press. The preview changes v.box during
      // the drag, and measuring against that would compound the factor.
      sb.ext = v.box[1] - v.box[0];
      sb.box0 = sb.box = v.box;
      sb.f = 1;
      sb.label.clear();
    }
  }

  if (sb.active) {
    // With uniform scaling switched on, the face handles scale all three axes as well.
    const int axis = viewStateOf(app).uniform ? -1 : sbAxis(sb.handle);
    const glm::vec3 lim = sbLimits(md);
    // Projects the mouse onto the line from anchor to handle; movement across it has no effect.
    // With dir (0, −80) and the mouse at (30, −120) from the anchor, the factor is 9600 / 6400 =
    // 1.5.
    const float raw = glm::dot(m - sb.anchor, sb.dir) / glm::dot(sb.dir, sb.dir);
    sb.f = sbSnap(raw, axis, sb.ext, md.scale, io.KeyShift, lim);
    sb.box = sbScaled(sb.box0, sb.ext, axis, sb.f);
    const glm::vec3 size = sb.box[1] - sb.box[0];
    sb.label =
        core::Sprintf("%.1f × %.1f × %.1f mm", double(size.x), double(size.y), double(size.z));
    // Only uniform scaling previews on the model itself. md.scale stays untouched until release,
    // so ns is computed from the starting scale in each call. A stretch shows just the box until
    // then.
    if (axis < 0) {
      const float ns = md.scale * sb.f;
      sb.label += core::Sprintf("  ·  %.0f %%", double(ns) * 100);
      md.placed = md.placedBy(md.cur.Rot(), ns);
    }
    if (sb.f >= 0.999f * sbFactorMax(axis, sb.ext, lim)) sb.label += "  ·  printer limit";
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      sb.active = false;
      sb.label.clear();
      if (std::fabs(sb.f - 1) < 1e-4f) {
        md.apply(md.curName, md.cur);
      } else if (axis < 0) {
        setScale(app, md, sb.f * md.scale);
      } else {
        mesh::Rot D;
        // axis * 4 picks entry 0, 4 or 8, the diagonal of a 3 × 3 matrix stored in a row.
        D.M[size_t(axis * 4)] = sb.f;
        reshape(app, md, D);
      }
      return true;
    }
  }
  if (sb.hover >= 0 || sb.active) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    return true;
  }
  return false;
}

void drawScaleBox(App& app, meshDoc& md, float x, float y) {
  const scaleBox& sb = viewStateOf(app).sbox.of(app);
  const meshView& v = viewOf(app, md);
  if (v.fboW == 0) return;
  const float s = uiScale;
  const worldBox& b = sb.active ? sb.box : v.box;
  ImDrawList* d = dl();
  // project answers in pixels of the view's image; x and y move the point to the canvas position
  // on screen.
  auto at = [&](const glm::vec3& p) {
    const screenPoint q = v.project(p);
    return std::pair<bool, ImVec2>(q.ok, ImVec2(x + q.x, y + q.y));
  };
  const uint32_t edgeCol = u32(hexA(0x9FD2FF, 0.75f));
  // Joins each corner to those that differ by one bit it lacks, so the 12 edges are drawn once
  // each: corner 0 starts three, corner 7 none.
  for (int i = 0; i < 8; i++)
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (i & bit) continue;
      const auto [okA, pa] = at(sbPoint(i, b));
      const auto [okB, pb] = at(sbPoint(i | bit, b));
      if (okA && okB) d->AddLine(pa, pb, edgeCol, 1.5f * s);
    }
  const uint32_t white = u32(ImVec4(1, 1, 1, 1));
  for (int h = 0; h < kScaleHandles; h++) {
    const auto [ok, p] = at(sbPoint(h, b));
    if (!ok) continue;
    // hover is reset while a drag runs, so the dragged handle is lit through sb.handle.
    const bool lit = h == sb.hover || (sb.active && h == sb.handle);
    const float r = (lit ? 6 : 4) * s;
    if (h < 8) {
      d->AddRectFilled(ImVec2(p.x - r, p.y - r), ImVec2(p.x + r, p.y + r), u32(hex(0x121417)), 2);
      d->AddRect(ImVec2(p.x - r, p.y - r), ImVec2(p.x + r, p.y + r), white, 2, 0, 1.5f * s);
      if (lit) {
        const float q = r - 2 * s;
        d->AddRectFilled(ImVec2(p.x - q, p.y - q), ImVec2(p.x + q, p.y + q), white, 1);
      }
    } else {
      d->AddCircleFilled(p, r, u32(hex(kAxisColours[size_t(sbAxis(h))])));
      if (lit) d->AddCircle(p, r + 2 * s, white, 0, 1.5f * s);
    }
  }
  drawCursorLabel(sb.label);
}

}  // namespace ui
