// The closed solids supports, pads, rafts and markers are built from. Each
// appends its vertices and triangles to the receiving mesh, wound outward, so
// meshes unite simply by appending.
#include <cmath>
#include <numbers>

#include "mesh/mesh.h"

namespace mesh {

// Writes solids as indexed triangles straight into a mesh's vertex and triangle lists. Triangles
// refer to vertices by absolute index, so new ones are offset by the vertex count found on entry;
// here that count is taken before the insertion, since afterwards it would include the new
// vertices. Too short an axis or unequal outlines return before anything is written.
void Mesh::Append(const Mesh& o) {
  uint32_t n = static_cast<uint32_t>(V.size());
  V.insert_end(o.V.begin(), o.V.end());
  auto& t = T.mut();
  t.reserve(t.size() + o.T.size());
  for (const Triangle& tri : o.T) t.push_back({tri[0] + n, tri[1] + n, tri[2] + n});
}

namespace {

// Appends a ring of `sides` vertices of radius r about c in the plane of
// (u, v), or the single vertex c for an apex; returns their indices.
std::vector<uint32_t> ring(std::vector<Vec>& verts, Vec c, Vec u, Vec v, float r, int sides) {
  std::vector<uint32_t> idx;
  if (r <= 0) {
    idx.push_back(static_cast<uint32_t>(verts.size()));
    verts.push_back(c);
    return idx;
  }
  idx.reserve(sides);
  for (int k = 0; k < sides; ++k) {
    double theta = 2 * std::numbers::pi * k / sides;
    float cs = static_cast<float>(std::cos(theta));
    float sn = static_cast<float>(std::sin(theta));
    idx.push_back(static_cast<uint32_t>(verts.size()));
    verts.push_back(c.Add(u.Scale(r * cs)).Add(v.Scale(r * sn)));
  }
  return idx;
}

}  // namespace

void Mesh::Frustum(Vec a, Vec b, float ra, float rb, int sides) {
  Vec d = b.Sub(a);
  float len = d.Len();
  // The negated comparison also turns away a NaN length, which len < 0.000001f would let through.
  if (!(len >= 0.000001f) || sides < 1) return;
  Vec w = d.Scale(1 / len);
  // The reference must not be nearly parallel to w, or the cross product below shrinks towards
  // zero; within about 26° of the X axis, Y takes over.
  Vec ref = std::fabs(w.X) > 0.9f ? Vec{0, 1, 0} : Vec{1, 0, 0};
  Vec u = w.Cross(ref);
  float ul = u.Len();
  if (ul > 0) u = u.Scale(1 / ul);
  Vec v = w.Cross(u);

  auto& verts = V.mut();
  auto& tris = T.mut();
  std::vector<uint32_t> ra_ = ring(verts, a, u, v, ra, sides);
  std::vector<uint32_t> rb_ = ring(verts, b, u, v, rb, sides);
  const size_t na = ra_.size(), nb = rb_.size();
  for (int k = 0; k < sides; ++k) {
    // An apex ring holds one index, so the modulo maps every k to it; a0 == a1 then drops the
    // triangle that would have no area.
    uint32_t a0 = ra_[k % na], a1 = ra_[(k + 1) % na];
    uint32_t b0 = rb_[k % nb], b1 = rb_[(k + 1) % nb];
    if (a0 != a1) tris.push_back({a0, a1, b1});
    if (b0 != b1) tris.push_back({a0, b1, b0});
  }
  if (na >= 3) {
    uint32_t ca = static_cast<uint32_t>(verts.size());
    verts.push_back(a);
    // Reversed against the side order, so this cap faces away from b.
    for (size_t k = 0; k < na; ++k) tris.push_back({ca, ra_[(k + 1) % na], ra_[k]});
  }
  if (nb >= 3) {
    uint32_t cb = static_cast<uint32_t>(verts.size());
    verts.push_back(b);
    for (size_t k = 0; k < nb; ++k) tris.push_back({cb, rb_[k], rb_[(k + 1) % nb]});
  }
}

void Mesh::Slab(const std::vector<XY>& bottom, const std::vector<XY>& top, float z0, float z1) {
  const size_t n = bottom.size();
  if (n <= 2 || top.size() != n) return;
  auto& verts = V.mut();
  auto& tris = T.mut();
  const uint32_t base = static_cast<uint32_t>(verts.size());
  const uint32_t un = static_cast<uint32_t>(n);
  for (const XY& p : bottom) verts.push_back({p.X, p.Y, z0});
  for (const XY& p : top) verts.push_back({p.X, p.Y, z1});
  for (uint32_t i = 0; i < un; ++i) {
    uint32_t p = base + i, q = base + (i + 1) % un;
    tris.push_back({p, q, q + un});
    tris.push_back({p, q + un, p + un});
  }
  // Fans from corner 0, which suits convex outlines. With n = 4 and base 0 the bottom gets
  // (0,2,1), (0,3,2) and the top (4,5,6), (4,6,7).
  for (uint32_t c = 1; c + 1 < un; ++c) {
    tris.push_back({base, base + c + 1, base + c});
    tris.push_back({base + un, base + un + c, base + un + c + 1});
  }
}

void Mesh::Prism(const std::vector<XY>& polygon, float z0, float z1) {
  Slab(polygon, polygon, z0, z1);
}

}  // namespace mesh
