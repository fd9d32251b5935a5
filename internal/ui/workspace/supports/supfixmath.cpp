// The computations of the support problem list: its messages and labels,
// the edge fix, the flow of the fix buttons, the free camera direction of a
// tour and the marker meshes around the shown points.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "core/text.h"
#include "ui/workspace/supports/supfix.h"
#include "ui/workspace/view/meshview.h"

namespace ui::supfixMath {
namespace {

// The count messages of the drop reasons, for one point and for several,
// formatted with the count.
struct countText {
  // Each text holds exactly one %d, which countMessage fills with the count.
  const char* one;
  const char* many;
};
// Indexed by the drop reason, so the order here must follow the reason numbers. The array size is
// fixed at 7: an entry left out would compile and leave null texts at the end.
constexpr std::array<countText, 7> kCountMessages = {{
    {"%d point has no way down and no room to stand on the model.",
     "%d points have no way down and no room to stand on the model."},
    {"%d spot is less than 0.3 mm above the model below: too tight for a support, it prints "
     "joined to it. Usually fine.",
     "%d spots are less than 0.3 mm above the model below: too tight for a support, they print "
     "joined to it. Usually fine."},
    {"%d point is too close to the raft for a support.",
     "%d points are too close to the raft for a support."},
    {"%d point is left unsupported: no way down to the base, even bent out, and supports may not "
     "stand on the model. Nothing to anchor it to.",
     "%d points are left unsupported: no way down to the base, even bent out, and supports may "
     "not stand on the model. Nothing to anchor them to."},
    {"%d point is left unsupported: its support would stand past the edge of the printing area, "
     "where nothing cures.",
     "%d points are left unsupported: their supports would stand past the edge of the printing "
     "area, where nothing cures."},
    {"%d island point is left unsupported: its support would stand in a drain hole.",
     "%d island points are left unsupported: their supports would stand in a drain hole."},
    {"%d island point is left unsupported: in a region removed by hand.",
     "%d island points are left unsupported: in a region removed by hand."},
}};

// A grid cell index of a coordinate; huge or non-finite values clamp so that
// the cell arithmetic below cannot overflow.
int64_t cellOf(float v, float c) {
  // Floor, not truncation, so cells keep one width across zero: -0.5 in cells of 2.5 is cell -1,
  // not 0.
  return core::RoundClamp(std::floor(double(v) / double(c)), -(int64_t(1) << 40), int64_t(1) << 40);
}

using cellKey = std::array<int64_t, 3>;

glm::vec3 toVec(const mesh::Vec& v) { return {v.X, v.Y, v.Z}; }

// The length of the model matrix's first column: the model's scale.
float scaleOf(const glm::mat4& model) {
  // Reads one axis, so it holds for models scaled alike in all directions; rotation does not
  // change the length. The lower bound keeps the divisions by the scale finite.
  return std::max(glm::length(glm::vec3(model[0])), 0.000001f);
}

}  // namespace

std::string countMessage(int reason, int c) {
  if (reason < 0 || reason >= int(kCountMessages.size())) return "";
  const countText& t = kCountMessages[size_t(reason)];
  // Only a count of exactly 1 takes the singular; 0 reads as a plural.
  return core::Sprintf(c == 1 ? t.one : t.many, c);
}

std::string showLabel(bool shown, int sel, int c) {
  if (shown && c > 1) return core::Sprintf("Next %d/%d##drops", (sel + 1) % c + 1, c);
  return "Show me##drops";
}

bedPlan planBed(double W, double D, const mesh::Vec& lo, const mesh::Vec& hi,
                const std::vector<glm::vec2>& points, float x, float y) {
  constexpr double kMargin = 3;
  double left = 0, right = 0, front = 0, back = 0;
  for (const glm::vec2& p : points) {
    // How far the worst point reaches into the 3 mm strip along each edge; a side without such a
    // point stays at exactly 0, which the test for a move relies on.
    left = std::max(left, kMargin - p.x);
    right = std::max(right, p.x - (W - kMargin));
    front = std::max(front, kMargin - p.y);
    back = std::max(back, p.y - (D - kMargin));
  }
  const double dx = left - right, dy = front - back;
  // A push helps only if no two opposite edges are overrun, and it must leave the model's own
  // bounds on the plate.
  const bool movable = (left == 0 || right == 0) && (front == 0 || back == 0) && lo.X + dx >= 0 &&
                       hi.X + dx <= W && lo.Y + dy >= 0 && hi.Y + dy <= D;
  bedPlan out;
  if (movable) {
    // With no point in a margin there is nothing to push, and the plan stays bedNone.
    if (dx != 0 || dy != 0) {
      out.kind = bedMove;
      out.dx = float(dx);
      out.dy = float(dy);
    }
    return out;
  }
  // A zero extent puts no limit on the scale (and must not divide 0 by 0).
  const double ex = double(hi.X) - lo.X, ey = double(hi.Y) - lo.Y;
  double f = 1;
  if (ex > 0) f = std::min(f, (W - 2 * kMargin) / ex);
  if (ey > 0) f = std::min(f, (D - 2 * kMargin) / ey);
  if (f > 0.5 && f < 1) {
    out.kind = bedShrink;
    // Rounded down so the shrunk model still fits: 217.6 / 300 = 0.725 becomes 72 %, 216 mm wide.
    out.pct = int(std::floor(100 * f));
    out.w = float(ex * out.pct / 100);
    out.h = float(ey * out.pct / 100);
  } else if (x != 0 || y != 0) {
    // Reached when the model would have to shrink to half or less, or when its size already fits.
    // At offset 0 it is centred already, so nothing is offered.
    out.kind = bedCentre;
  }
  return out;
}

std::vector<slot> flowRow(const std::vector<float>& widths, float aw, float gap) {
  std::vector<slot> out;
  float w = 0, end = 0;
  int line = 0;
  for (size_t i = 0; i < widths.size(); i++) {
    const float b = widths[i];
    slot s;
    if (i > 0) {
      // The running width counts a gap with each button, the first included. For widths 50, 50, 50
      // and gap 6 it stands at 112 after two buttons, and 112 + 56 exceeds 120, so the third
      // wraps.
      if (w + gap + b <= aw) {
        s.x = end + gap;
      } else {
        line++;
        w = 0;
      }
    }
    s.line = line;
    end = s.x + b;
    w += gap + b;
    out.push_back(s);
  }
  return out;
}

bool freeDirection(const mesh::Mesh& full, const glm::mat4& model, float yaw0, float dist,
                   const glm::vec3& p, float& yaw, float& pitch) {
  const glm::mat4 inv = glm::inverse(model);
  // The ray is cast in the mesh's own space, which saves transforming the mesh; lengths are
  // converted by the scale g.
  const glm::vec3 q = glm::vec3(inv * glm::vec4(p, 1));
  const float g = scaleOf(model);
  // Radians, in order of preference: all twelve yaws are tried at one pitch before the next,
  // beginning with a view from moderately above.
  constexpr float kPitches[] = {0.5f, -0.25f, 0.15f, -0.5f, 0.9f, 1.3f};
  for (const float pt : kPitches) {
    for (int j = 0; j < 12; j++) {
      // Steps of 30° from the current yaw, so the view turns no further than it must in that
      // direction.
      const float yw = yaw0 + float(j) * std::numbers::pi_v<float> / 6;
      if (dist * std::sin(pt) + p.z < 2) continue;  // the camera would sit below 2 mm
      const glm::vec3 dir(std::cos(yw) * std::cos(pt), std::sin(yw) * std::cos(pt), std::sin(pt));
      const glm::vec3 ud = glm::vec3(inv * glm::vec4(dir, 0));
      const float ul = glm::length(ud);
      // Written as a negation so that a NaN length from a matrix without an inverse is skipped
      // too.
      if (!(ul > 0)) continue;
      const glm::vec3 u = ud / ul;
      // Starts 0.2 mm off the point, or the ray would hit the very surface the point lies on.
      const rayHitResult h = rayHit(full, q + u * (0.2f / g), u);
      // The hit distance is in object units and becomes mm through g. A surface farther away than
      // the camera does not hide the point.
      if (h.tri < 0 || h.t * g > dist) {
        yaw = yw;
        pitch = pt;
        return true;
      }
    }
  }
  // The caller's yaw and pitch are untouched here.
  return false;
}

markerMeshes buildMarkers(const mesh::Mesh& full, const glm::mat4& model,
                          const std::vector<glm::vec3>& points) {
  markerMeshes out;
  const glm::mat4 inv = glm::inverse(model);
  // The 2.5 mm radius in object units, 1.25 for a model scaled by 2. It is also the cell width, so
  // a point in reach of a triangle's centre lies in that centre's cell or one of its 26
  // neighbours.
  const float c = 2.5f / scaleOf(model);
  std::map<cellKey, std::vector<glm::vec3>> cells;
  for (const glm::vec3& P : points) {
    const glm::vec3 q = glm::vec3(inv * glm::vec4(P, 1));
    cells[{cellOf(q.x, c), cellOf(q.y, c), cellOf(q.z, c)}].push_back(q);
    // Built in plate coordinates, so its size is independent of the model's scale; it narrows
    // upwards and stops 0.15 mm short of the point.
    out.inWorld.Frustum({P.x, P.y, P.z - 3}, {P.x, P.y, P.z - 0.15f}, 0.9f, 0.08f, 12);
  }
  if (cells.empty()) return out;
  auto& verts = out.onModel.V.mut();
  auto& tris = out.onModel.T.mut();
  const size_t nv = full.V.size();
  for (size_t i = 0; i < full.T.size(); i++) {
    const mesh::Triangle& t = full.T[i];
    // Skips triangles that name a vertex the mesh does not have.
    if (t[0] >= nv || t[1] >= nv || t[2] >= nv) continue;
    const glm::vec3 a = toVec(full.V[t[0]]), b = toVec(full.V[t[1]]), d = toVec(full.V[t[2]]);
    const glm::vec3 m = (a + b + d) / 3.0f;
    const int64_t cx = cellOf(m.x, c), cy = cellOf(m.y, c), cz = cellOf(m.z, c);
    bool near = false;
    for (int64_t i0 = -1; i0 <= 1 && !near; i0++) {
      for (int64_t i1 = -1; i1 <= 1 && !near; i1++) {
        for (int64_t i2 = -1; i2 <= 1 && !near; i2++) {
          auto it = cells.find({cx + i0, cy + i1, cz + i2});
          if (it == cells.end()) continue;
          for (const glm::vec3& q : it->second) {
            // The cells only narrow the search; this distance decides.
            if (glm::length(q - m) < c) {
              near = true;
              break;
            }
          }
        }
      }
    }
    if (!near) continue;
    // Taken before the three pushes, so it is the index of the first of them.
    const uint32_t k = uint32_t(verts.size());
    verts.push_back(full.V[t[0]]);
    verts.push_back(full.V[t[1]]);
    verts.push_back(full.V[t[2]]);
    tris.push_back({k, k + 1, k + 2});
  }
  return out;
}

}  // namespace ui::supfixMath
