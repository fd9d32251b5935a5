#include "slicer/slicer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "format/pw0/pw0.h"
#include "mesh/mesh.h"
#include "mesh/models.h"
#include "mesh/repair.h"

namespace slicer {
namespace {

using mesh::Mesh;
using mesh::Vec;

Mesh box(float x0, float y0, float z0, float x1, float y1, float z1) {
  Mesh m;
  m.Prism({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, z0, z1);
  return m;
}

Mesh insideOut(const Mesh& m) {
  std::vector<mesh::Triangle> t(m.T.begin(), m.T.end());
  for (auto& tri : t) std::swap(tri[1], tri[2]);
  return Mesh{m.V, mesh::List<mesh::Triangle>(std::move(t))};
}

Options grid(int w, int h, double px, double py, double layer = 0.05) {
  Options o;
  o.Raster = {w, h, px, py, false};
  o.LayerHeight = layer;
  return o;
}

std::vector<Layer> slice(const std::vector<Mesh>& meshes, const Options& opt) {
  auto r = Slice(std::stop_token{}, std::span<const Mesh>(meshes), nullptr, opt);
  EXPECT_TRUE(r.ok()) << r.error().Message();
  return r.ok() ? *r : std::vector<Layer>{};
}

std::vector<uint8_t> pixels(const Layer& l, const Raster& r) {
  std::vector<uint8_t> px(static_cast<size_t>(r.W) * r.H);
  EXPECT_TRUE(pw0::Decode(l.Image, px).ok());
  return px;
}

// Checks that every layer's lit count matches its image.
void expectConsistent(const std::vector<Layer>& layers, const Raster& r) {
  for (const Layer& l : layers) {
    auto sum = pw0::LitSum(l.Image, int64_t(r.W) * r.H);
    ASSERT_TRUE(sum.ok());
    EXPECT_EQ(*sum, l.Lit * 255);
  }
}

TEST(Slicer, LayerCountFollowsTheTopWithoutAnExtraLayer) {
  struct Case {
    float z0, z1;
    size_t layers;
  };
  const Case cases[] = {{0, 1, 20}, {0, 1.01f, 21}, {-3, -1, 0}, {0.5f, 1, 20}};
  for (const Case& c : cases) {
    auto layers = slice({box(1, 1, c.z0, 2, 2, c.z1)}, grid(32, 32, 0.125, 0.125));
    EXPECT_EQ(layers.size(), c.layers) << c.z1;
  }
  Options fixed = grid(32, 32, 0.125, 0.125);
  fixed.Layers = 7;
  EXPECT_EQ(slice({box(1, 1, 0, 2, 2, 1)}, fixed).size(), 7u);
}

TEST(Slicer, PixelCentresDecideWhichColumnsAreLit) {
  struct Case {
    float x0, x1;
    std::vector<int> cols;
  };
  const Case cases[] = {
      {0.25f, 1.25f, {0, 1}}, {0.25f, 1.24f, {0, 1}}, {0.26f, 1.25f, {1}},
      {-5, 0.75f, {0}},       {3.6f, 99, {7}},        {1.1f, 1.2f, {}},
  };
  const Options o = grid(8, 4, 0.5, 0.5);
  for (const Case& c : cases) {
    auto layers = slice({box(c.x0, 0, 0, c.x1, 2, 0.05f)}, o);
    ASSERT_EQ(layers.size(), 1u);
    auto px = pixels(layers[0], o.Raster);
    std::vector<int> lit;
    for (int x = 0; x < 8; ++x) {
      if (px[x] == 255) lit.push_back(x);
    }
    EXPECT_EQ(lit, c.cols) << c.x0 << ".." << c.x1;
    EXPECT_EQ(layers[0].Lit, int64_t(c.cols.size()) * 4);
  }
}

TEST(Slicer, BoxesAndPrismsLightExactPixelCounts) {
  // Binary-exact pitches: every centre and edge is exact in float.
  const Options o = grid(64, 48, 0.0625, 0.125, 0.25);
  Mesh prism;
  prism.Prism({{1, 1}, {3, 1}, {1, 3}}, 0, 1);  // right triangle, legs 2 mm
  Mesh tilted;  // a square rotated by 45°, corners on pixel centres' grid
  tilted.Prism({{2, 1}, {3, 2}, {2, 3}, {1, 2}}, 0, 1);
  // Reference counts straight from the rule: a centre is lit when it lies in
  // [x_entry, x_exit) of its row and the row centre in [ymin, ymax).
  auto count = [&](auto inside) {
    int64_t n = 0;
    for (int r = 0; r < o.Raster.H; ++r) {
      for (int c = 0; c < o.Raster.W; ++c) n += inside((c + 0.5) * 0.0625, (r + 0.5) * 0.125);
    }
    return n;
  };
  struct Case {
    const char* name;
    Mesh m;
    int64_t lit;
  };
  const Case cases[] = {
      {"box", box(1, 1, 0, 3, 2, 1), 32 * 8},
      {"prism", prism,
       count([](double x, double y) { return y >= 1 && y < 3 && x >= 1 && x < 1 + (3 - y); })},
      {"tilted", tilted, count([](double x, double y) {
         double d = 1 - std::fabs(y - 2);
         return y >= 1 && y < 3 && x >= 2 - d && x < 2 + d;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto layers = slice({c.m}, o);
    ASSERT_EQ(layers.size(), 4u);
    for (const Layer& l : layers) EXPECT_EQ(l.Lit, c.lit);
    expectConsistent(layers, o.Raster);
  }
}

TEST(Slicer, ImagesDoNotDependOnWorkersWindingOrOverlappingCopies) {
  Mesh model = mesh::DenseModel(20000);
  ASSERT_GT(model.Volume(), 0);
  // A coarse version of the printer's grid keeps the test quick.
  Options o = grid(1664, 640, 0.1344, 0.1976, 0.5);
  o.Workers = 1;
  auto one = slice({model}, o);
  ASSERT_EQ(one.size(), 200u);
  expectConsistent(one, o.Raster);
  // The lit volume of one closed solid matches its volume closely.
  Mesh ball = mesh::Sphere({60, 60, 20}, 20, 96, 48);
  int64_t lit = 0;
  for (const Layer& l : slice({ball}, o)) lit += l.Lit;
  EXPECT_NEAR(lit * 0.1344 * 0.1976 * 0.5 / ball.Volume(), 1, 0.005);

  o.Workers = 0;
  const std::vector<std::vector<Mesh>> variants = {
      {model}, {insideOut(model)}, {model, model}, {model, insideOut(model)}};
  for (size_t v = 0; v < variants.size(); ++v) {
    auto all = slice(variants[v], o);
    ASSERT_EQ(all.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) {
      ASSERT_EQ(all[i].Image, one[i].Image) << "variant " << v << " layer " << i;
      ASSERT_EQ(all[i].Lit, one[i].Lit);
    }
  }
}

// A mesh large enough to be bucketed in several chunks (65536 triangles
// each, at most one per worker) gives the same layers on one worker, a few
// and all of them.
TEST(Slicer, LayersOfALargeMeshDoNotDependOnHowItIsBucketed) {
  const Mesh model = mesh::DenseModel(300000);
  ASSERT_GT(model.T.size(), 4u * 65536);
  Options o = grid(832, 320, 0.2688, 0.3952, 0.5);
  o.Workers = 1;
  const auto one = slice({model}, o);
  ASSERT_FALSE(one.empty());
  for (int workers : {3, 0}) {
    o.Workers = workers;
    const auto other = slice({model}, o);
    ASSERT_EQ(other.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) {
      ASSERT_EQ(other[i].Image, one[i].Image) << "workers " << workers << " layer " << i;
    }
  }
}

// Triangles that span many layers (a column's sides) and triangles that span
// one or two (a fine sphere) are listed differently; every layer must still
// see each of them exactly once, whatever the worker count.
TEST(Slicer, TallAndShortTrianglesReachEveryLayerOnce) {
  const Mesh column = box(5, 5, 0, 15, 15, 20);  // 400 layers, blocks crossed
  const Mesh ball = mesh::Sphere({40, 20, 10}, 9, 120, 60);
  Options o = grid(600, 300, 0.1, 0.1);
  o.Workers = 1;
  const auto alone = slice({column}, o);
  const auto ballAlone = slice({ball}, o);
  ASSERT_EQ(alone.size(), 400u);
  for (const Layer& l : alone) {
    ASSERT_EQ(l.Image, alone.front().Image);
    ASSERT_EQ(l.Lit, 100 * 100);
  }
  for (int workers : {1, 3, 8}) {
    o.Workers = workers;
    const auto both = slice({column, ball}, o);
    ASSERT_EQ(both.size(), alone.size());
    for (size_t i = 0; i < both.size(); ++i) {
      const int64_t ballLit = i < ballAlone.size() ? ballAlone[i].Lit : 0;
      ASSERT_EQ(both[i].Lit, alone[i].Lit + ballLit) << "layer " << i << " workers " << workers;
    }
    expectConsistent(both, o.Raster);
  }
}

// A rod (or, with four sides, a box) from z = 0 to the top of n layers with a
// vertex ring exactly on every `every`-th sampling height of layer height h.
Mesh ringedRod(int sides, double h, int n, int every) {
  // Placed so that no pixel centre lies on a side.
  const float r = 4.01f;
  std::vector<mesh::Ring> rings{{0, r}};
  for (int i = 0; i < n; i += every) rings.push_back({SampleZ(i, h), r});
  rings.push_back({static_cast<float>(n * h), r});
  return mesh::Revolved({6.43f, 6.37f, 0}, sides, rings);
}

// Where a ring of vertices lies exactly on a layer's plane, the triangles
// ending there and those starting there must be told apart by the same
// single-precision comparison when they are listed as when they are cut: no
// inner layer may lose its area. Layer heights as the program uses them: the
// 0.05 and 0.1 mm presets, the 0.3 mm voxels of hollowing and the 0.1 mm
// float raster of the island search.
TEST(Slicer, VertexRingsOnSamplingHeightsKeepEveryLayerWhole) {
  const double heights[] = {0.05, 0.1, double(0.3f), double(0.1f)};
  for (double h : heights) {
    for (int sides : {4, 24}) {
      const int n = 120;
      Options o = grid(128, 128, 0.1, 0.1, h);
      const auto plain = slice({ringedRod(sides, h, n, n)}, o);
      ASSERT_GE(plain.size(), size_t(n));
      for (int i = 0; i < n; ++i) ASSERT_EQ(plain[i].Lit, plain[0].Lit) << h << " layer " << i;
      ASSERT_GT(plain[0].Lit, 0);
      // Rings on every plane (each triangle in one layer) and on every 20th
      // (triangles tall enough to be listed by blocks of layers).
      for (int every : {1, 20}) {
        const auto ringed = slice({ringedRod(sides, h, n, every)}, o);
        ASSERT_EQ(ringed.size(), plain.size());
        for (int i = 0; i < n; ++i) {
          ASSERT_TRUE(ringed[i].Image == plain[i].Image)
              << "h " << h << " sides " << sides << " every " << every << " layer " << i << ": lit "
              << ringed[i].Lit << " of " << plain[i].Lit;
        }
      }
    }
  }
  // A 40 mm rod from CAD at 0.1 mm layers, rings at 3.15, 7.25, 11.35 ... mm:
  // all 400 layers hold the same area.
  std::vector<mesh::Ring> rings{{0, 4}};
  for (double z = 3.15; z < 40; z += 4.1) rings.push_back({static_cast<float>(z), 4});
  rings.push_back({40, 4});
  const auto rod =
      slice({mesh::Revolved({6.43f, 6.37f, 0}, 32, rings)}, grid(128, 128, 0.1, 0.1, 0.1));
  ASSERT_EQ(rod.size(), 400u);
  for (const Layer& l : rod) ASSERT_EQ(l.Lit, rod[0].Lit);
}

int64_t litSum(const std::vector<Layer>& layers) {
  int64_t n = 0;
  for (const Layer& l : layers) n += l.Lit;
  return n;
}

// Repair may only add what an open mesh lacks: sliced, the repaired mesh
// lights no fewer pixels than the mesh as it is (the slicer closes its open
// contours layer by layer), and a cylinder open at the bottom whose side seam
// lies a hair apart lights what the closed cylinder does.
TEST(Slicer, RepairedOpenMeshesLightNoLessThanTheMeshAsItIs) {
  Mesh cyl;
  cyl.Frustum({20, 20, 0}, {20, 20, 20}, 15, 15, 64);
  auto bottom = [](const mesh::Corners& t) { return t[0].Z == 0 && t[1].Z == 0 && t[2].Z == 0; };
  auto seamed = [&](float gap) {
    return mesh::Seamed(
        mesh::Without(cyl, bottom), [](Vec p) { return p.X == 20 && p.Y > 20; },
        [](const mesh::Corners& t) { return t[0].X + t[1].X + t[2].X < 60; }, {-gap, 0, 0});
  };
  Mesh tilted = mesh::Without(cyl, bottom);
  const mesh::Rot turn = mesh::AxisAngle({1, 0, 0}, 0.3);
  for (Vec& v : tilted.V.mut()) v = turn.Apply(v - Vec{20, 20, 10}) + Vec{20, 20, 14};
  struct Case {
    const char* name;
    Mesh m;
  };
  const Case cases[] = {
      {"cylinder open at the bottom, seam 1 µm apart", seamed(0.001f)},
      {"cylinder open at the bottom, seam 0.1 mm apart", seamed(0.1f)},
      {"tilted cylinder open at the bottom", tilted},
      {"box missing a side", mesh::Without(box(5, 5, 0, 35, 35, 20),
                                           [](const mesh::Corners& t) {
                                             return t[0].X == 35 && t[1].X == 35 && t[2].X == 35;
                                           })},
      {"sphere with a patch of its side missing",
       mesh::Without(mesh::Sphere({20, 20, 12}, 10, 48, 24),
                     [](const mesh::Corners& t) {
                       return t[0].X > 27 && t[1].X > 27 && t[2].X > 27 &&
                              std::fabs(t[0].Z - 12) < 3;
                     })},
  };
  const Options o = grid(400, 400, 0.1, 0.1, 0.1);
  const int64_t closed = litSum(slice({cyl}, o));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raw = slice({c.m}, o), repaired = slice({mesh::Solid(c.m)}, o);
    ASSERT_EQ(repaired.size(), raw.size());
    // A cap and the slicer's straight closing may round a pixel apart per row.
    for (size_t i = 0; i < raw.size(); ++i) ASSERT_GE(repaired[i].Lit + 400, raw[i].Lit) << i;
    EXPECT_NEAR(double(litSum(repaired)), double(litSum(raw)), 0.002 * double(litSum(raw)));
  }
  EXPECT_NEAR(double(litSum(slice({mesh::Solid(seamed(0.001f))}, o))), double(closed),
              0.002 * double(closed));
}

TEST(Slicer, OverlappingBoxesUniteAndOpenMeshesAreClosed) {
  const Options o = grid(64, 64, 0.125, 0.125);
  auto a = slice({box(1, 1, 0, 3, 3, 0.05f), box(2, 2, 0, 4, 4, 0.05f)}, o);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Lit, 2 * 256 - 64);

  // Drop one side triangle: each layer's open contour is closed straight.
  Mesh open = box(1, 1, 0, 3, 3, 1);
  std::vector<mesh::Triangle> t(open.T.begin(), open.T.end());
  t.erase(t.begin() + 2);
  open.T = mesh::List<mesh::Triangle>(t);
  auto b = slice({open}, o);
  ASSERT_EQ(b.size(), 20u);
  for (const Layer& l : b) EXPECT_EQ(l.Lit, 256);

  // A triangle with a coordinate that is not a number adds nothing.
  Mesh bad = box(1, 1, 0, 3, 3, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (Vec v : {Vec{nan, 1, 0}, Vec{2, nan, 1}, Vec{2, 2, nan}}) {
    uint32_t base = static_cast<uint32_t>(bad.V.size());
    bad.V.push_back(v);
    bad.V.push_back({5, 5, 0});
    bad.V.push_back({6, 5, 1});
    bad.T.push_back({base, base + 1, base + 2});
  }
  auto c = slice({bad}, o);
  ASSERT_EQ(c.size(), 20u);
  for (const Layer& l : c) EXPECT_EQ(l.Lit, 256);
}

TEST(Slicer, FlipYWritesTheLastRowFirst) {
  Options o = grid(16, 8, 0.125, 0.125);
  Mesh m = box(0.5f, 0, 0, 1, 0.25f, 0.05f);  // rows 0 and 1, columns 4..7
  auto plain = slice({m}, o);
  o.Raster.FlipY = true;
  auto flipped = slice({m}, o);
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(flipped.size(), 1u);
  auto a = pixels(plain[0], o.Raster), b = pixels(flipped[0], o.Raster);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 16; ++c) EXPECT_EQ(a[r * 16 + c], b[(7 - r) * 16 + c]);
  }
  EXPECT_EQ(b[7 * 16 + 4], 255);
}

TEST(Slicer, ClipCutsOnlyClippableMeshes) {
  Options o = grid(64, 32, 0.125, 0.125);
  std::vector<Mesh> plate = {box(1, 1, 0, 3, 3, 0.1f), box(4, 1, 0, 5, 2, 0.1f)};
  o.Unclipped = {false, true};
  auto none = slice(plate, o);  // without a clip the flags change nothing
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[0].Lit, 256 + 64);

  std::atomic<int> calls{0};
  o.Clip = [&](int layer, int row, double z, std::vector<Span>& spans) {
    ++calls;
    EXPECT_EQ(z, static_cast<double>(static_cast<float>((layer + 0.5) * 0.05)));
    EXPECT_GE(row, 8);
    EXPECT_LT(row, 24);
    EXPECT_EQ(spans, (std::vector<Span>{{8, 24}}));
    if (row < 16)
      spans.clear();  // cut away the lower half
    else
      spans = {{-10, 12}, {10, 20}, {60, 999}};  // overlapping and beyond the plate
  };
  auto clipped = slice(plate, o);
  ASSERT_EQ(clipped.size(), 2u);
  EXPECT_EQ(calls.load(), 2 * 16);
  EXPECT_EQ(clipped[0].Lit, 8 * (20 + 4) + 64);
  auto px = pixels(clipped[0], o.Raster);
  EXPECT_EQ(px[20 * 64 + 0], 255);
  EXPECT_EQ(px[20 * 64 + 63], 255);
  EXPECT_EQ(px[20 * 64 + 20], 0);
  EXPECT_EQ(px[10 * 64 + 36], 255);  // the unclipped support keeps its pixels
}

TEST(Slicer, ProgressCountsLayersAndCancellationReturnsNoLayers) {
  const Options o = grid(64, 64, 0.125, 0.125);
  std::vector<Mesh> m = {box(1, 1, 0, 3, 3, 1)};
  Progress p;
  auto r = Slice(std::stop_token{}, std::span<const Mesh>(m), &p, o);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(p.Total.load(), 20);
  EXPECT_EQ(p.Done.load(), 20);

  std::stop_source stop;
  stop.request_stop();
  auto c = Slice(stop.get_token(), std::span<const Mesh>(m), nullptr, o);
  ASSERT_FALSE(c.ok());
  EXPECT_TRUE(c.error().IsCancelled());
}

TEST(Slicer, BadSettingsAreErrorsNotHugeAllocations) {
  std::vector<Mesh> m = {box(1, 1, 0, 3, 3, 1)};
  struct Case {
    double layer;
    double px;
    int layers;
  };
  const Case cases[] = {
      {0, 0.125, 0},    {-1, 0.125, 0}, {std::numeric_limits<double>::quiet_NaN(), 0.125, 0},
      {1e-9, 0.125, 0}, {0.05, 0, 0},   {0.05, 0.125, 2'000'000}};
  for (const Case& c : cases) {
    Options o = grid(64, 64, c.px, 0.125, c.layer);
    o.Layers = c.layers;
    EXPECT_FALSE(Slice(std::stop_token{}, std::span<const Mesh>(m), nullptr, o).ok()) << c.layer;
  }
}

// A plate sliced again after its supports changed: a sphere (fingerprinted
// as a whole) and a support mesh of columns where a new column is put in
// before the last one, which shifts that column's vertex numbers. Layers the
// new column does not reach are taken over from the earlier slicing; every
// layer equals a fresh slicing, with and without a clip, on one worker and
// on all of them.
TEST(Slicer, LaterSlicingTakesOverOnlyUnchangedLayersAndMatchesAFreshOne) {
  auto columns = [](bool withNew) {
    Mesh m = box(0.5f, 0.5f, 0, 1, 1, 2);
    if (withNew) m.Append(box(2, 0.5f, 0, 2.5f, 1, 1));  // reaches layers 0..19
    m.Append(box(4, 0.5f, 0, 4.5f, 1, 2));
    return m;
  };
  const Mesh sphere = mesh::Sphere({3, 3, 1.5f}, 1, 24, 12);  // top at 2.5 mm: 50 layers
  const std::vector<Mesh> before = {sphere, columns(false)};
  const std::vector<Mesh> after = {sphere, columns(true)};
  auto clip = [](int, int row, double, std::vector<Span>& spans) {
    if (row % 7 == 0) spans.clear();
  };
  for (bool clipped : {false, true}) {
    for (int workers : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "clip " << clipped << " workers " << workers);
      Options o = grid(64, 48, 0.1, 0.1);
      o.Workers = workers;
      if (clipped) o.Clip = clip;
      o.Unclipped = {false, true};
      o.Changing = {false, true};
      const std::vector<Layer> fresh = slice(after, o);
      ASSERT_EQ(fresh.size(), 50u);

      // Real earlier images: the result is the fresh slicing.
      Earlier earlier;
      o.Earlier = &earlier;
      earlier.Layers = slice(before, o);
      std::vector<Layer> again = slice(after, o);
      ASSERT_EQ(again.size(), fresh.size());
      for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(again[i].Image, fresh[i].Image) << "layer " << i;
        EXPECT_EQ(again[i].Lit, fresh[i].Lit) << "layer " << i;
      }
      EXPECT_TRUE(earlier.Layers.empty());
      ASSERT_EQ(earlier.Keys.size(), fresh.size());

      // Marked earlier images show which layers were taken over.
      earlier = Earlier();
      (void)slice(before, o);
      earlier.Layers.assign(50, Layer{"earlier", -1});
      again = slice(after, o);
      ASSERT_EQ(earlier.TakenOver.size(), fresh.size());
      for (size_t i = 0; i < fresh.size(); ++i) {
        if (i < 20)
          EXPECT_EQ(again[i].Image, fresh[i].Image) << "layer " << i;
        else
          EXPECT_EQ(again[i].Image, "earlier") << "layer " << i;
        EXPECT_EQ(earlier.TakenOver[i], i < 20 ? 0 : 1) << "layer " << i;
      }
    }
  }
}

// Nothing is taken over when the whole mesh, the grid or the layer height
// changed, or when the earlier images are missing (the sphere reaches every
// layer; an empty layer stays empty whatever changed elsewhere).
TEST(Slicer, EarlierSlicingOfAnotherPlateIsNotTakenOver) {
  const Mesh sphere = mesh::Sphere({3, 3, 1}, 1, 24, 12);
  Mesh moved = sphere;
  moved.V.mut()[5].X += 0.01f;
  struct Case {
    const char* what;
    Mesh later;
    double px, layer;
    bool images;
  };
  const Case cases[] = {{"one vertex moved", moved, 0.1, 0.05, true},
                        {"another grid", sphere, 0.11, 0.05, true},
                        {"another layer height", sphere, 0.1, 0.06, true},
                        {"no images", sphere, 0.1, 0.05, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o = grid(64, 48, 0.1, 0.1);
    Earlier earlier;
    o.Earlier = &earlier;
    (void)slice({sphere}, o);
    if (c.images) earlier.Layers.assign(earlier.Keys.size(), Layer{"earlier", -1});
    o = grid(64, 48, c.px, c.px, c.layer);
    o.Earlier = &earlier;
    const std::vector<Layer> again = slice({c.later}, o);
    o.Earlier = nullptr;
    const std::vector<Layer> fresh = slice({c.later}, o);
    ASSERT_EQ(again.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(again[i].Image, fresh[i].Image) << i;
    for (uint8_t t : earlier.TakenOver) EXPECT_EQ(t, 0);
  }
}

}  // namespace
}  // namespace slicer
