// Hollowing a model of about a million triangles with a 2 mm wall at the
// default voxel budget; the stage times are reported as counters (seconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "hollow/hollow.h"

namespace {

// A closed ellipsoid of 200 x 120 x 160 mm standing on the plate, made of
// 2 * slices * (stacks - 1) triangles.
mesh::Mesh ellipsoid(int stacks, int slices) {
  // Vertex 0 is the bottom pole, then come stacks - 1 rings of `slices` vertices each, and the top
  // pole is last; the index arithmetic below depends on this order.
  std::vector<mesh::Vec> v;
  std::vector<mesh::Triangle> t;
  const float a = 100, b = 60, c = 80;
  v.push_back({0, 0, -c});
  // The loop leaves out i = 0 and i = stacks, where a whole ring would collapse into one point;
  // the poles are single vertices instead.
  for (int i = 1; i < stacks; ++i) {
    double phi = std::numbers::pi * i / stacks - std::numbers::pi / 2;
    for (int j = 0; j < slices; ++j) {
      double th = 2 * std::numbers::pi * j / slices;
      v.push_back({float(a * std::cos(phi) * std::cos(th)), float(b * std::cos(phi) * std::sin(th)),
                   float(c * std::sin(phi))});
    }
  }
  v.push_back({0, 0, c});
  // The modulo closes the ring: with 1000 slices, ring(1, 1000) is vertex 1 again, so the seam
  // shares its vertices and the surface has no gap.
  auto ring = [&](int i, int j) { return uint32_t(1 + (i - 1) * slices + (j % slices)); };
  const uint32_t top = uint32_t(v.size() - 1);
  // The two ring vertices are swapped compared with the top fan, so that the normals point
  // outwards at both poles.
  for (int j = 0; j < slices; ++j) t.push_back({0, ring(1, j + 1), ring(1, j)});
  for (int i = 1; i + 1 < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      t.push_back({ring(i, j), ring(i, j + 1), ring(i + 1, j + 1)});
      t.push_back({ring(i, j), ring(i + 1, j + 1), ring(i + 1, j)});
    }
  for (int j = 0; j < slices; ++j) t.push_back({top, ring(stacks - 1, j), ring(stacks - 1, j + 1)});
  for (auto& p : v) p = p + mesh::Vec{120, 70, c};
  mesh::Mesh m;
  m.V = mesh::List<mesh::Vec>(std::move(v));
  m.T = mesh::List<mesh::Triangle>(std::move(t));
  return m;
}

void BM_HollowMillionTriangles(benchmark::State& state) {
  const mesh::Mesh m = ellipsoid(500, 1000);
  hollow::Options opt;
  opt.WallMM = 2;
  hollow::Stages sum;
  int runs = 0;
  for (auto _ : state) {
    hollow::Stages st;
    auto r = hollow::Build({}, m, opt, &st);
    if (!r.ok()) {
      // Returning here also skips the averages below, which would divide by zero if the first run
      // failed.
      state.SkipWithError(r.error().Message().c_str());
      return;
    }
    benchmark::DoNotOptimize(r->get());
    sum.Voxelise += st.Voxelise;
    sum.Distance += st.Distance;
    sum.Label += st.Label;
    sum.Holes += st.Holes;
    sum.Lattice += st.Lattice;
    sum.Runs += st.Runs;
    ++runs;
    // Converting nx first makes the whole product floating point, so a large grid cannot overflow
    // an integer.
    state.counters["cells"] = double((*r)->nx) * (*r)->ny * (*r)->nz;
    state.counters["cavities"] = double((*r)->Cavities.size());
  }
  state.counters["triangles"] = double(m.T.size());
  // Plain counters are reported as they are set, so the mean per run has to be taken here.
  state.counters["voxelise_s"] = sum.Voxelise / runs;
  state.counters["distance_s"] = sum.Distance / runs;
  state.counters["label_s"] = sum.Label / runs;
  state.counters["holes_s"] = sum.Holes / runs;
  state.counters["lattice_s"] = sum.Lattice / runs;
  state.counters["runs_s"] = sum.Runs / runs;
}
BENCHMARK(BM_HollowMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
