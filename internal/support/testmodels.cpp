#include "support/testmodels.h"

#include <map>
#include <tuple>

#include "mesh/models.h"

namespace support::testing {

using mesh::Vec;

mesh::Mesh Cells(int nx, int ny, int nz, float e, Vec origin,
                 const std::function<bool(int, int, int)>& solid) {
  auto in = [&](int i, int j, int k) {
    return i >= 0 && j >= 0 && k >= 0 && i < nx && j < ny && k < nz && solid(i, j, k);
  };
  std::map<std::tuple<int, int, int>, uint32_t> index;
  std::vector<Vec> verts;
  std::vector<mesh::Triangle> tris;
  auto vert = [&](int i, int j, int k) {
    auto [it, fresh] = index.emplace(std::make_tuple(i, j, k), uint32_t(verts.size()));
    if (fresh) verts.push_back({origin.X + e * i, origin.Y + e * j, origin.Z + e * k});
    return it->second;
  };
  auto quad = [&](std::array<std::array<int, 3>, 4> c) {
    uint32_t v[4];
    for (int q = 0; q < 4; ++q) v[q] = vert(c[q][0], c[q][1], c[q][2]);
    tris.push_back({v[0], v[1], v[2]});
    tris.push_back({v[0], v[2], v[3]});
  };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        if (!in(i, j, k)) continue;
        if (!in(i, j, k - 1)) quad({{{i, j, k}, {i, j + 1, k}, {i + 1, j + 1, k}, {i + 1, j, k}}});
        if (!in(i, j, k + 1))
          quad({{{i, j, k + 1}, {i + 1, j, k + 1}, {i + 1, j + 1, k + 1}, {i, j + 1, k + 1}}});
        if (!in(i - 1, j, k)) quad({{{i, j, k}, {i, j, k + 1}, {i, j + 1, k + 1}, {i, j + 1, k}}});
        if (!in(i + 1, j, k))
          quad({{{i + 1, j, k}, {i + 1, j + 1, k}, {i + 1, j + 1, k + 1}, {i + 1, j, k + 1}}});
        if (!in(i, j - 1, k)) quad({{{i, j, k}, {i + 1, j, k}, {i + 1, j, k + 1}, {i, j, k + 1}}});
        if (!in(i, j + 1, k))
          quad({{{i, j + 1, k}, {i, j + 1, k + 1}, {i + 1, j + 1, k + 1}, {i + 1, j + 1, k}}});
      }
  mesh::Mesh m;
  m.V = std::move(verts);
  m.T = std::move(tris);
  return m;
}

std::vector<Model> Shapes(float z0) {
  std::vector<Model> out;
  // T: a 4 x 4 stem 10 high under a 24 x 4 x 2 bar whose ends droop 3 down.
  out.push_back({"T", Cells(24, 4, 12, 1, {20, 30, z0}, [](int i, int, int k) {
                   bool stem = i >= 10 && i < 14;
                   bool bar = k >= 10;
                   bool droop = (i < 2 || i >= 22) && k >= 7;
                   return stem || bar || droop;
                 })});
  // A 10 mm block with a 0.5 mm ledge reaching 6 mm out at mid height.
  out.push_back({"ledge", Cells(32, 20, 20, 0.5f, {20, 30, z0},
                                [](int i, int, int k) { return i < 20 || k == 10; })});
  // A sphere of radius 6.
  mesh::Mesh s = mesh::Sphere({40, 40, z0 + 6}, 6, 40, 20);
  out.push_back({"sphere", s});
  // An arch 20 wide and 12 high over a half-round opening of radius 7.
  out.push_back({"arch", Cells(40, 12, 24, 0.5f, {20, 30, z0}, [](int i, int, int k) {
                   float x = (i + 0.5f) * 0.5f - 10, z = (k + 0.5f) * 0.5f;
                   return x * x + z * z >= 49;
                 })});
  // A 16 x 16 x 10 cup with 2 mm walls, open at the top.
  out.push_back({"cup", Cells(16, 16, 10, 1, {20, 30, z0}, [](int i, int j, int k) {
                   return !(i >= 2 && i < 14 && j >= 2 && j < 14 && k >= 2);
                 })});
  // A 16 x 16 x 12 box with a sealed 12 x 12 x 8 void.
  out.push_back({"hollow box", Cells(16, 16, 12, 1, {20, 30, z0}, [](int i, int j, int k) {
                   return !(i >= 2 && i < 14 && j >= 2 && j < 14 && k >= 2 && k < 10);
                 })});
  return out;
}

}  // namespace support::testing
