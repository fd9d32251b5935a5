// Triangle meshes and their geometric vocabulary: single-precision vectors,
// 3 x 3 linear maps, indexed meshes with bounds, volume, area and transforms,
// STL reading and writing, simplification and the closed solids supports are
// built from. Used by the slicer, hollowing, orientation, supports,
// preparation, projects and the interface.
//
// Millimetres, Z up, build plate at z = 0. Triangles are wound
// counter-clockwise seen from outside, so a closed mesh has positive volume.
// Geometry is single precision; sums (volume, area) are double precision.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "mesh/list.h"

namespace mesh {

// A point or direction in millimetres.
struct Vec {
  float X = 0, Y = 0, Z = 0;

  Vec Add(Vec b) const { return {X + b.X, Y + b.Y, Z + b.Z}; }
  Vec Sub(Vec b) const { return {X - b.X, Y - b.Y, Z - b.Z}; }
  Vec Scale(float s) const { return {X * s, Y * s, Z * s}; }
  float Dot(Vec b) const { return X * b.X + Y * b.Y + Z * b.Z; }
  float Len() const { return std::sqrt(Dot(*this)); }
  Vec Cross(Vec b) const { return {Y * b.Z - Z * b.Y, Z * b.X - X * b.Z, X * b.Y - Y * b.X}; }
  // The vector times 1/Len; a zero-length vector is returned unchanged.
  Vec Normalize() const {
    float l = Len();
    if (l > 0) return Scale(1 / l);
    return *this;
  }

  friend Vec operator+(Vec a, Vec b) { return a.Add(b); }
  friend Vec operator-(Vec a, Vec b) { return a.Sub(b); }
  friend Vec operator*(Vec a, float s) { return a.Scale(s); }
  friend bool operator==(Vec a, Vec b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }
};

// The cross product (b - a) x (c - a) of a triangle's corners: along its
// normal (outward for corners counter-clockwise seen from outside) and twice
// its area long. Normals and areas of triangles all start from it, in this
// operation order, so that they agree to the last bit.
inline Vec TriCross(Vec a, Vec b, Vec c) { return b.Sub(a).Cross(c.Sub(a)); }
// The triangle's unit normal; zero for a degenerate triangle.
inline Vec TriNormal(Vec a, Vec b, Vec c) { return TriCross(a, b, c).Normalize(); }
inline Vec TriNormal(const std::array<Vec, 3>& c) { return TriNormal(c[0], c[1], c[2]); }

// Any linear map (rotation, scale, shear, mirror) as a 3 x 3 matrix stored row
// by row; applied to column vectors as M·v. Defaults to the identity.
struct Rot {
  std::array<float, 9> M{1, 0, 0, 0, 1, 0, 0, 0, 1};

  static Rot Identity() { return Rot{}; }
  float operator[](int i) const { return M[i]; }
  float& operator[](int i) { return M[i]; }

  Vec Apply(Vec v) const {
    return {M[0] * v.X + M[1] * v.Y + M[2] * v.Z, M[3] * v.X + M[4] * v.Y + M[5] * v.Z,
            M[6] * v.X + M[7] * v.Y + M[8] * v.Z};
  }
  // The product M·S: applying it applies S first, then M.
  Rot Mul(const Rot& s) const;
  // Row i (0, 1 or 2); any other index stops the program.
  Vec Row(int i) const;
  // The transpose.
  Rot T() const;
  float Det() const;
  // The adjugate divided by Det; a singular matrix gives non-finite values.
  Rot Inv() const;

  friend bool operator==(const Rot& a, const Rot& b) { return a.M == b.M; }
};

// The right-handed rotation by angle (radians) about axis, which is used as
// given (not normalised).
Rot AxisAngle(Vec axis, double angle);
// The rotation that turns direction d onto -Z about the horizontal axis
// perpendicular to it (the identity for d = -Z, the half turn about +X for
// d = +Z or the zero vector).
Rot DownTo(Vec d);

// Three vertex indices of one triangle.
using Triangle = std::array<uint32_t, 3>;

// Lower and upper corner of an axis-aligned box.
struct Box {
  Vec Lo, Hi;
};

// An (x, y) corner of a polygon, in millimetres.
struct XY {
  float X = 0, Y = 0;
};

// An indexed triangle mesh. V and T share their storage with the copies made
// of them (see List); transformed copies share T with their source.
struct Mesh {
  List<Vec> V;       // vertices
  List<Triangle> T;  // triangles, indices into V

  // The axis-aligned box; ((0,0,0), (0,0,0)) for no vertices.
  Box Bounds() const;
  // The three corners of triangle i.
  std::array<Vec, 3> Tri(size_t i) const {
    const Triangle& t = T[i];
    return {V[t[0]], V[t[1]], V[t[2]]};
  }
  // Signed enclosed volume in mm³ (negative when inside out).
  double Volume() const;
  // Total surface area in mm².
  double Area() const;
  // Rotated by r, then moved so that the X-Y box centre is at (x, y) and the
  // lowest point at height z. Shares T (winding unchanged, even if r mirrors).
  Mesh Transformed(const Rot& r, float x, float y, float z) const;
  // Scaled about the origin; s == 1 returns the mesh itself (V and T shared).
  Mesh Scaled(float s) const;
  // Every vertex mapped by r; T is shared, or copied with each triangle
  // (a, b, c) turned into (a, c, b) when Det(r) < 0 so it stays outward.
  Mesh Linear(const Rot& r) const;
  // The box of the mesh mapped by r and scaled by s, without building it;
  // (+inf, -inf) corners for no vertices.
  Box RotatedBounds(const Rot& r, float s) const;

  // Solid shapes, appended in place; each is closed and wound outward.
  // Appends o's vertices and triangles (indices shifted).
  void Append(const Mesh& o);
  // A cone, truncated cone or cylinder around a→b with regular polygons of
  // `sides` corners of radius ra at a and rb at b; a radius <= 0 is an apex.
  void Frustum(Vec a, Vec b, float ra, float rb, int sides);
  // The solid between a bottom polygon at z0 and a top polygon at z1 (equal
  // lengths, counter-clockwise seen from above, convex), corner i to corner i.
  void Slab(const std::vector<XY>& bottom, const std::vector<XY>& top, float z0, float z1);
  // A straight extrusion of one polygon from z0 to z1.
  void Prism(const std::vector<XY>& polygon, float z0, float z1);

  // At most target triangles by vertex clustering, retrying with coarser
  // grids; the mesh itself when it has no more than target triangles.
  Mesh Simplify(int target) const;

  // Writes the mesh as binary STL with name as the 80-byte header text.
  core::Status WriteSTL(std::ostream& w, std::string_view name) const;
  // The binary STL bytes WriteSTL would write.
  std::string STLBytes(std::string_view name) const;
};

// Reads binary or ASCII STL bytes into a mesh with coincident vertices
// welded. Errors: "not an STL file", "no triangles", "line %d: ...",
// "triangle %d: ..." for non-finite coordinates.
core::Result<Mesh> Parse(std::string_view bytes);
// Reads and parses a file; parse errors are prefixed with the path.
core::Result<Mesh> Load(const std::filesystem::path& path);

}  // namespace mesh
