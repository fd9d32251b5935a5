#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "core/testdir.h"
#include "format/pm7/json.h"
#include "format/pm7/pm7.h"
#include "prep/prep.h"
#include "zip/zip.h"

namespace prep {
namespace {

using mesh::Vec;

struct TempDir {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                              ("prep_test_" + std::to_string(std::random_device{}()));
  TempDir() { std::filesystem::create_directories(dir); }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

std::filesystem::path tempPath(const std::string& name) {
  static TempDir t;
  return t.dir / name;
}

mesh::Mesh box(float x0, float y0, float z0, float x1, float y1, float z1) {
  mesh::Mesh m;
  m.Prism({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, z0, z1);
  return m;
}

// A block with a box floating beside it, 3 mm above the plate.
mesh::Mesh floating() {
  mesh::Mesh m = box(0, 0, 0, 6, 6, 8);
  m.Append(box(9, 0, 3, 13, 4, 6));
  return m;
}

// A T: a 4 x 4 column carrying a 16 x 4 bar.
mesh::Mesh tee() {
  mesh::Mesh m = box(6, 0, 0, 10, 4, 8);
  m.Append(box(0, 0, 8, 16, 4, 11));
  return m;
}

Plan planFor(mesh::Mesh model, double layerHeight = 0.1) {
  Plan p;
  p.Printer = Printers()[0];
  p.Model = std::move(model);
  p.Settings = SettingsFor(nullptr, layerHeight);
  p.Resin = ResinFor(nullptr);
  p.Software = "Quillomer";
  p.Version = "v0.9.4";
  return p;
}

// Records the reported stages as (step, pass) pairs.
struct Steps {
  std::vector<std::pair<int, int>> seen;
  std::function<void(Step, int)> fn() {
    return [this](Step s, int n) { seen.emplace_back(static_cast<int>(s), n); };
  }
};

using StepList = std::vector<std::pair<int, int>>;

TEST(Printers, OneM7WithItsProAlias) {
  ASSERT_EQ(Printers().size(), 1u);
  const Printer& m7 = Printers()[0];
  EXPECT_NEAR(m7.PlateW(), 223.64, 0.01);
  EXPECT_NEAR(m7.PlateH(), 126.48, 0.01);
  EXPECT_EQ(FindPrinter("Anycubic Photon Mono M7 Pro"), &m7);
  EXPECT_EQ(FindPrinter("Anycubic Photon Mono M7"), &m7);
  EXPECT_EQ(FindPrinter("anycubic photon mono m7"), nullptr);
  EXPECT_EQ(CanonicalPrinter("Other"), "Other");
  slicer::Raster r = m7.Raster();
  EXPECT_EQ(r.W, 13312);
  EXPECT_EQ(r.H, 5120);
  EXPECT_TRUE(r.FlipY);
}

// The layer heights a printer takes are those every resin of its machine
// profile allows.
TEST(Printers, LayerHeightsAreThoseOfTheMachineProfile) {
  for (const Printer& p : Printers()) {
    auto text = pm7::Template(p.Name);
    ASSERT_TRUE(text.has_value()) << p.Name;
    auto profile = pm7::json::Parse(*text);
    ASSERT_TRUE(profile.ok());
    const pm7::json::Value* ext = profile->Get("machine_extern");
    ASSERT_NE(ext, nullptr);
    int resins = 0;
    for (const char* list : {"user_resins", "factory_resins"}) {
      for (const pm7::json::Value& entry : ext->Get(list)->Items) {
        const pm7::json::Value* curve = entry.Get("depth_penetration_curve");
        if (curve == nullptr) continue;
        double lo = 0, hi = 0;
        ASSERT_TRUE(pm7::json::GetNumber(*curve, "zthick_min", lo).ok());
        ASSERT_TRUE(pm7::json::GetNumber(*curve, "zthick_max", hi).ok());
        EXPECT_EQ(lo, p.MinLayerMM) << p.Name;
        EXPECT_EQ(hi, p.MaxLayerMM) << p.Name;
        ++resins;
      }
    }
    EXPECT_GT(resins, 0) << p.Name;
  }
}

TEST(Prepare, FitCheckOnPlateAndHeight) {
  struct Case {
    mesh::Mesh model;
    float x, lift;
    std::string want;  // empty: fits
  };
  std::vector<Case> cases = {
      {box(-5, -5, 0, 5, 5, 10), 110, 0,
       "the model (10×10×10 mm) does not fit on the Anycubic Photon Mono M7 at this position"},
      {box(-5, -5, 0, 5, 5, 10), 105, 0, ""},
      {box(0, 0, 0, 10, 10, 226), 0, 4,
       "the model (10×10×231 mm) does not fit on the Anycubic Photon Mono M7 at this position"},
      {box(0, 0, 0, 10, 10, 225), 0, 4, ""},  // top exactly at 230 mm
  };
  for (const Case& c : cases) {
    Plan p = planFor(c.model);
    p.X = c.x;
    p.Supports = c.lift > 0;
    p.NoSupport = true;
    p.Support.LiftMM = c.lift;
    p.Support.RaftMM = 1;
    auto r = Prepare({}, p);
    if (c.want.empty()) {
      ASSERT_TRUE(r.ok()) << r.error().Message();
      EXPECT_FALSE(r->Sup.has_value());
      EXPECT_FLOAT_EQ(r->Placed.Bounds().Lo.Z, c.lift > 0 ? c.lift + 1 : 0);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().Message(), c.want);
    }
  }
  Plan none = planFor(box(0, 0, 0, 1, 1, 1));
  none.Printer.reset();
  EXPECT_EQ(Prepare({}, none).error().Message(), "no printer");
}

TEST(Prepare, HandPlacedPointsFollowTheModelOntoThePlate) {
  Plan p = planFor(box(0, 0, 0, 10, 10, 10));
  p.Supports = true;
  p.NoSupport = true;
  support::Point a;
  a.P = {5, 5, 0};
  p.Support.Add = {a};
  p.Support.Remove = {{{1, 1, 0}, 2}};
  p.HollowOpt.Drills = {{{5, 5, 10}, {0, 0, 1}, 2}};
  auto r = Prepare({}, p);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  mesh::Box b = r->Placed.Bounds();
  EXPECT_FLOAT_EQ(r->Support.Add[0].P.X, b.Lo.X + 5);
  EXPECT_FLOAT_EQ(r->Support.Add[0].P.Z, b.Lo.Z);
  EXPECT_FLOAT_EQ(r->Support.Remove[0].C.Y, b.Lo.Y + 1);
  EXPECT_FLOAT_EQ(p.Support.Add[0].P.X, 5);  // the caller's plan is unchanged
  EXPECT_NEAR(b.Lo.X + b.Hi.X, Printers()[0].PlateW(), 1e-3);
}

// The mesh without the triangles whose three corners all pass the test.
mesh::Mesh without(const mesh::Mesh& m, const std::function<bool(Vec)>& corner) {
  std::vector<mesh::Triangle> kept;
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto t = m.Tri(i);
    if (!(corner(t[0]) && corner(t[1]) && corner(t[2]))) kept.push_back(m.T[i]);
  }
  return mesh::Mesh{m.V, mesh::List<mesh::Triangle>(std::move(kept))};
}

mesh::Mesh insideOut(const mesh::Mesh& m) {
  std::vector<mesh::Triangle> t(m.T.begin(), m.T.end());
  for (mesh::Triangle& tri : t) std::swap(tri[1], tri[2]);
  return mesh::Mesh{m.V, mesh::List<mesh::Triangle>(std::move(t))};
}

mesh::Mesh cylinder(float r, float h) {
  mesh::Mesh m;
  m.Frustum({0, 0, 0}, {0, 0, h}, r, r, 64);
  return m;
}

// Scanned models come with open bases and exports with flipped normals: each
// is supported and sliced like the closed, outward solid it stands for.
TEST(Prepare, OpenAndInsideOutModelsAreSupportedAsTheirSolid) {
  const mesh::Mesh cube = box(0, 0, 0, 20, 20, 20), cyl = cylinder(15, 20);
  struct Case {
    const char* name;
    mesh::Mesh model, solid;
  } cases[] = {
      {"cylinder 30 mm wide without its bottom", without(cyl, [](Vec v) { return v.Z == 0; }), cyl},
      {"cube missing its bottom", without(cube, [](Vec v) { return v.Z == 0; }), cube},
      {"cube missing a side", without(cube, [](Vec v) { return v.X == 20; }), cube},
      {"inside-out cube", insideOut(cube), cube},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plan p = planFor(c.model, 0.05);
    p.Supports = true;
    auto got = Prepare({}, p);
    p.Model = c.solid;
    auto want = Prepare({}, p);
    ASSERT_TRUE(got.ok() && want.ok());
    EXPECT_NEAR(got->Placed.Volume(), want->Placed.Volume(), 1e-3 * want->Placed.Volume());
    const double n = double(want->Sup->Points.size());
    ASSERT_GT(n, 20);
    EXPECT_NEAR(double(got->Sup->Points.size()), n, 0.1 * n);
    EXPECT_EQ(got->Sup->Dropped, want->Sup->Dropped);
    EXPECT_NEAR(got->Sup->VolumeMM3, want->Sup->VolumeMM3, 0.1 * want->Sup->VolumeMM3);
    // No support reaches above the model's top.
    const float top = want->Placed.Bounds().Hi.Z;
    EXPECT_LE(got->Sup->Mesh->Bounds().Hi.Z, top);
  }

  // The inside-out cube slices to the same 520 layers (5 mm lift, 1 mm base,
  // 20 mm cube at 0.05 mm) as the right one, with no island either way.
  Plan p = planFor(insideOut(cube), 0.05);
  p.Supports = true;
  auto inverted = Prepare({}, p);
  ASSERT_TRUE(inverted.ok());
  auto job = inverted->Slice({}, nullptr);
  ASSERT_TRUE(job.ok()) << job.error().Message();
  EXPECT_EQ(job->Layers.size(), 520u);
  EXPECT_TRUE(inverted->Stats->Islands.empty()) << inverted->Stats->Islands.size();
  EXPECT_NEAR(job->Layers[300].AreaMM2, 400, 2);  // the solid, not columns through it
}

// A hollowed block with a drain hole drilled by hand 2.5 mm beside a small
// peg hanging under it: the peg starts in mid-air inside the no-support zone
// around the hole, and must still be held.
TEST(Slice, AnIslandBesideADrainHoleIsSupported) {
  mesh::Mesh m = box(0, 0, 0, 30, 30, 20);
  m.Append(box(16.9f, 14.4f, -1, 18.1f, 15.6f, 0));
  Plan p = planFor(m, 0.05);
  p.Supports = true;
  p.Hollow = true;
  p.HollowOpt.WallMM = 2;
  p.HollowOpt.NoAuto = true;
  p.HollowOpt.Drills = {{{15, 15, 0}, {0, 0, -1}, 3}};
  auto prepared = Prepare({}, p);
  ASSERT_TRUE(prepared.ok()) << prepared.error().Message();
  ASSERT_EQ(prepared->Hol->Holes.size(), 1u);
  const hollow::Hole& h = prepared->Hol->Holes[0];
  ASSERT_FALSE(h.Blind);
  // The peg's middle, on the plate: inside the 2 mm zone around the hole's mouth.
  const mesh::Box b = prepared->Placed.Bounds();
  const Vec peg = b.Lo + Vec{17.5f, 15, 0};
  ASSERT_LT((peg - h.B).Len(), h.R + 2);
  bool held = false;
  for (const support::Point& pt : prepared->Sup->Points) held |= (pt.P - peg).Len() < 1;
  EXPECT_TRUE(held) << "the peg is supported on the first generation";

  auto job = prepared->Slice({}, nullptr);
  ASSERT_TRUE(job.ok()) << job.error().Message();
  EXPECT_TRUE(prepared->Stats->Islands.empty()) << prepared->Stats->Islands.size();
  EXPECT_EQ(prepared->Sup->DroppedIslands, 0);
  // No support stands in the hole.
  support::Options o = prepared->supportOptions();
  ASSERT_EQ(o.Holes.size(), 1u);
  EXPECT_EQ(o.Holes[0].B, h.B);
}

// Checks a written job against what the reader gives back.
void expectWrittenAsJob(const pm7::Job& job, const std::filesystem::path& path) {
  ASSERT_TRUE(WriteFile(path, job).ok());
  EXPECT_TRUE(core::TemporariesIn(path.parent_path()).empty());
  auto f = pm7::Open(path);
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->LayerCount(), static_cast<int64_t>(job.Layers.size()));
  EXPECT_NEAR(std::chrono::duration<double>(f->Summary.PrintTime).count(), job.PrintTime, 0.5);
  EXPECT_NEAR(f->Summary.VolumeML, job.VolumeML, 1e-3);
  ASSERT_EQ(f->Previews.size(), 2u);
  for (size_t i = 0; i < 2; i++) {
    EXPECT_EQ(f->Previews[i].W, 168);
    EXPECT_EQ(f->Previews[i].H, 126);
    EXPECT_EQ(f->Previews[i].Pix, job.Previews[i].Pix) << "preview " << i;
  }
  ASSERT_TRUE(f->Close().ok());
}

TEST(Slice, CubeSlicesOnceIntoAJobThatReadsBack) {
  Steps steps;
  Plan p = planFor(box(0, 0, 0, 20, 20, 20));
  p.OnStep = steps.fn();
  auto prepared = Prepare({}, p);
  ASSERT_TRUE(prepared.ok()) << prepared.error().Message();
  core::Progress progress;
  auto job = prepared->Slice({}, &progress);
  ASSERT_TRUE(job.ok()) << job.error().Message();
  EXPECT_EQ(steps.seen, (StepList{{StepSlice, 0}, {StepAnalyse, 0}, {StepPackage, 0}}));
  ASSERT_EQ(job->Layers.size(), 200u);
  EXPECT_NEAR(job->VolumeML, 8.0, 0.02);
  EXPECT_NEAR(job->Layers[100].AreaMM2, 400, 2);
  EXPECT_DOUBLE_EQ(job->Layers[150].Z, 15);
  EXPECT_EQ(job->Layers[0].Exposure, p.Settings.BottomExposure);
  EXPECT_EQ(job->Layers[199].Exposure, p.Settings.Exposure);
  double seconds = 0;
  for (size_t i = 0; i < job->Layers.size(); i++) {
    const pm7::Layer& l = job->Layers[i];
    seconds +=
        LayerSeconds(static_cast<int64_t>(i), l.Exposure, l.LiftHeight, l.LiftSpeed, p.Settings);
  }
  EXPECT_DOUBLE_EQ(job->PrintTime, seconds);
  ASSERT_TRUE(prepared->Stats.has_value());
  EXPECT_TRUE(prepared->Stats->Islands.empty());
  EXPECT_EQ(job->Printer, "Anycubic Photon Mono M7");
  EXPECT_EQ(job->Previews.size(), 2u);
  expectWrittenAsJob(*job, tempPath("cube.pm7"));
}

TEST(Slice, HollowedCubePrintsOnlyItsShell) {
  Plan p = planFor(box(0, 0, 0, 20, 20, 20));
  p.Hollow = true;
  p.HollowOpt.WallMM = 2;
  p.HollowOpt.NoAuto = true;  // sealed, so the analysis sees the cavity
  p.Split = {300, 0.5, 1};
  auto prepared = Prepare({}, p);
  ASSERT_TRUE(prepared.ok()) << prepared.error().Message();
  ASSERT_TRUE(prepared->Hol);
  ASSERT_FALSE(prepared->Hol->Cavities.empty());
  EXPECT_TRUE(static_cast<bool>(prepared->clip(Printers()[0].Raster())));
  auto job = prepared->Slice({}, nullptr);
  ASSERT_TRUE(job.ok()) << job.error().Message();
  EXPECT_LT(job->VolumeML, 8.0 - 3.0);
  EXPECT_NEAR(job->VolumeML, 8.0 - prepared->Hol->SavedML, 0.4);
  // The middle layers light about 144 mm² around a 256 mm² sealed cavity:
  // the cavity counts towards the large-layer lift, not the written area.
  const pm7::Layer& mid = job->Layers[100];
  ASSERT_GT(prepared->Stats->CavityArea[100], 200);
  EXPECT_LT(mid.AreaMM2, 200);
  EXPECT_DOUBLE_EQ(mid.LiftSpeed, p.Settings.LiftSpeed * 0.5);
  EXPECT_DOUBLE_EQ(job->Layers[2].LiftSpeed, p.Settings.BottomLiftSpeed);  // 400 mm², bottom
  expectWrittenAsJob(*job, tempPath("hollow.pm7"));

  // Two hollowed objects: the combined clip empties both interiors.
  Prepared pair = *prepared;
  p.X = 40;
  auto second = Prepare({}, p);
  ASSERT_TRUE(second.ok());
  pair.Others = {*second};
  auto both = pair.Slice({}, nullptr);
  ASSERT_TRUE(both.ok()) << both.error().Message();
  EXPECT_NEAR(both->VolumeML, 2 * job->VolumeML, 0.01);

  // A model too small to hold a cavity gives no clip.
  Plan small = planFor(box(0, 0, 0, 3, 3, 3));
  small.Hollow = true;
  small.HollowOpt.WallMM = 2;
  auto solid = Prepare({}, small);
  ASSERT_TRUE(solid.ok()) << solid.error().Message();
  if (solid->Hol->Cavities.empty() && solid->Hol->Holes.empty()) {
    EXPECT_FALSE(static_cast<bool>(solid->clip(Printers()[0].Raster())));
  }
}

TEST(Slice, SupportedOverhangsLeaveNoIslands) {
  for (const mesh::Mesh& model : {tee(), floating()}) {
    Plan p = planFor(model);
    p.Supports = true;
    auto prepared = Prepare({}, p);
    ASSERT_TRUE(prepared.ok()) << prepared.error().Message();
    ASSERT_TRUE(prepared->Sup.has_value());
    EXPECT_GT(prepared->Sup->Points.size(), 0u);
    auto job = prepared->Slice({}, nullptr);
    ASSERT_TRUE(job.ok()) << job.error().Message();
    EXPECT_TRUE(prepared->Stats->Islands.empty()) << prepared->Stats->Islands.size();
    EXPECT_GT(job->VolumeML, model.Volume() / 1000);
  }
}

// The floating() plate lifted on supports that miss everything: the model
// starts in mid-air.
core::Result<Prepared> floatingOnNoSupports() {
  Plan p = planFor(floating());
  p.Supports = true;
  p.NoSupport = true;
  auto prepared = Prepare({}, p);
  if (prepared.ok()) prepared->Sup = support::Result{};
  return prepared;
}

TEST(Slice, IslandLoopSupportsWhatTheFirstSupportsMissed) {
  Steps steps;
  auto prepared = floatingOnNoSupports();
  ASSERT_TRUE(prepared.ok());
  prepared->OnStep = steps.fn();
  auto job = prepared->Slice({}, nullptr);
  ASSERT_TRUE(job.ok()) << job.error().Message();
  ASSERT_GE(steps.seen.size(), 6u);
  EXPECT_EQ(steps.seen[2], (std::pair<int, int>{StepFix, 0}));
  EXPECT_EQ(steps.seen[3], (std::pair<int, int>{StepSlice, 1}));
  EXPECT_EQ(steps.seen.back(), (std::pair<int, int>{StepPackage, 0}));
  EXPECT_LE(steps.seen.size(), 12u);  // at most four passes
  EXPECT_FALSE(prepared->Sup->Extra().empty());
  EXPECT_TRUE(prepared->Stats->Islands.empty()) << prepared->Stats->Islands.size();
}

// Passes after a round of island supports take over the layers the new
// supports left alone; the job's layers are still exactly a fresh slicing of
// the final plate, and its pictures (drawn while the passes slice) show the
// final plate with the island supports.
TEST(Slice, LaterPassesEqualAFreshSlicingOfTheFinalPlate) {
  Steps steps;
  auto prepared = floatingOnNoSupports();
  ASSERT_TRUE(prepared.ok());
  prepared->OnStep = steps.fn();
  auto job = prepared->Slice({}, nullptr);
  ASSERT_TRUE(job.ok()) << job.error().Message();
  ASSERT_GE(steps.seen.size(), 6u);
  EXPECT_EQ(steps.seen[3], (std::pair<int, int>{StepSlice, 1}));  // a second pass ran

  slicer::Options opt;
  opt.Raster = prepared->Printer->Raster();
  opt.LayerHeight = prepared->Settings.LayerHeight;
  auto [ms, unclipped] = prepared->meshes();
  opt.Unclipped = unclipped;
  for (int workers : {1, 0}) {
    opt.Workers = workers;
    auto fresh = slicer::Slice({}, std::span<const mesh::Mesh* const>(ms), nullptr, opt);
    ASSERT_TRUE(fresh.ok());
    ASSERT_EQ(fresh->size(), job->Layers.size());
    for (size_t i = 0; i < fresh->size(); ++i) {
      EXPECT_EQ((*fresh)[i].Image, job->Layers[i].Image) << "layer " << i;
    }
  }
  // Layers deflated ahead, during a pass that was not the last, hold their
  // final image's member.
  for (const pm7::Layer& l : job->Layers) {
    if (!l.Deflated) continue;
    auto want = zip::Compress("", l.Image);
    ASSERT_TRUE(want.ok());
    EXPECT_EQ(l.Deflated->Data, want->Data);
    EXPECT_EQ(l.Deflated->CRC, want->CRC);
  }
  const std::vector<slice::Image> pictures = prepared->Previews();
  ASSERT_EQ(job->Previews.size(), pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(job->Previews[i].Pix, pictures[i].Pix) << "picture " << i;
  }
  support::Result none;
  std::swap(*prepared->Sup, none);  // the first pass's plate had no supports
  EXPECT_NE(prepared->Previews()[0].Pix, pictures[0].Pix);
}

TEST(Slice, IslandsOutsideEverySupportedOutlineStopAfterOnePass) {
  Steps steps;
  Plan a = planFor(box(0, 0, 0, 8, 8, 6));
  a.X = -40;
  a.Supports = true;
  auto pa = Prepare({}, a);
  ASSERT_TRUE(pa.ok());
  Plan b = planFor(floating());
  b.X = 40;
  auto pb = Prepare({}, b);
  ASSERT_TRUE(pb.ok());
  pa->Others = {*pb};
  pa->OnStep = steps.fn();
  auto job = pa->Slice({}, nullptr);
  ASSERT_TRUE(job.ok()) << job.error().Message();
  EXPECT_EQ(steps.seen,
            (StepList{{StepSlice, 0}, {StepAnalyse, 0}, {StepFix, 0}, {StepPackage, 0}}));
  EXPECT_FALSE(pa->Stats->Islands.empty());

  // A plate without any supports still reports its one round of fixing.
  steps.seen.clear();
  pb->OnStep = steps.fn();
  ASSERT_TRUE(pb->Slice({}, nullptr).ok());
  EXPECT_EQ(steps.seen,
            (StepList{{StepSlice, 0}, {StepAnalyse, 0}, {StepFix, 0}, {StepPackage, 0}}));
  EXPECT_FALSE(pb->Stats->Islands.empty());
}

// An island no support may hold: the rounds stop as soon as one adds
// nothing new, and the plate says which island is left and why.
TEST(Slice, IslandsThatCannotBeHeldStopTheRoundsAndSayWhy) {
  Steps steps;
  auto prepared = floatingOnNoSupports();
  ASSERT_TRUE(prepared.ok());
  // The floating box's underside removed by hand.
  const mesh::Box b = prepared->Placed.Bounds();
  prepared->Support.Remove = {{b.Lo + Vec{11, 2, 3}, 4}};
  prepared->OnStep = steps.fn();
  auto job = prepared->Slice({}, nullptr);
  ASSERT_TRUE(job.ok()) << job.error().Message();
  EXPECT_EQ(steps.seen, (StepList{{StepSlice, 0},
                                  {StepAnalyse, 0},
                                  {StepFix, 0},
                                  {StepSlice, 1},
                                  {StepAnalyse, 1},
                                  {StepFix, 1},
                                  {StepPackage, 0}}));
  std::vector<IslandLeft> left = prepared->IslandsLeft(0.01);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Layer, 90);  // the box's underside, 3 mm up the model lifted by 6 mm
  EXPECT_NEAR(left[0].At.X, b.Lo.X + 11, 0.1);
  EXPECT_NEAR(left[0].AreaMM2, 16, 0.5);
  EXPECT_EQ(left[0].Why, "it lies in a region where supports were removed by hand");
  EXPECT_TRUE(prepared->IslandsLeft(20).empty());

  // Without supports on the plate nothing could hold it.
  Plan bare = planFor(floating());
  auto unsupported = Prepare({}, bare);
  ASSERT_TRUE(unsupported.ok());
  ASSERT_TRUE(unsupported->Slice({}, nullptr).ok());
  left = unsupported->IslandsLeft(0.01);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Why, "the print has no supports");
}

TEST(Slice, ErrorsComeBackAsValues) {
  auto prepared = Prepare({}, planFor(box(0, 0, 0, 2, 2, 2)));
  ASSERT_TRUE(prepared.ok());
  Prepared noHeight = *prepared;
  noHeight.Settings.LayerHeight = 0;
  EXPECT_EQ(noHeight.Slice({}, nullptr).error().Message(), "no layer height");
  EXPECT_EQ(noHeight.PreviewFile({}, 2, nullptr).error().Message(), "no layer height");

  std::stop_source stop;
  stop.request_stop();
  auto cancelled = prepared->Slice(stop.get_token(), nullptr);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_TRUE(cancelled.error().IsCancelled());

  auto job = prepared->Slice({}, nullptr);
  ASSERT_TRUE(job.ok());
  auto missingDir = tempPath("no/such/dir/x.pm7");
  EXPECT_FALSE(WriteFile(missingDir, *job).ok());
  EXPECT_FALSE(std::filesystem::exists(missingDir.parent_path()));
}

TEST(PreviewFile, DivisorScalesTheGridAndNeverEmptiesIt) {
  auto prepared = Prepare({}, planFor(box(0, 0, 0, 20, 20, 1)));
  ASSERT_TRUE(prepared.ok());
  struct Case {
    int div;
    int64_t w, h;
    double pixelX;
  };
  for (Case c : {Case{0, 13312, 5120, 16.800029754638672}, Case{4, 3328, 1280, 67.20011901855469},
                 Case{1 << 30, 2, 1, 0}}) {
    auto f = prepared->PreviewFile({}, c.div, nullptr);
    ASSERT_TRUE(f.ok()) << f.error().Message();
    EXPECT_EQ(f->Format, "preview");
    EXPECT_EQ(f->Printer.ResX, c.w) << c.div;
    EXPECT_EQ(f->Printer.ResY, c.h) << c.div;
    if (c.pixelX > 0) {
      EXPECT_NEAR(f->Printer.PixelX, c.pixelX, 1e-9);
    }
    EXPECT_EQ(f->LayerCount(), 10);
    EXPECT_EQ(f->Summary.Software, "Quillomer preview");
    if (c.div <= 4) {
      EXPECT_NEAR(f->Summary.VolumeML, 0.4, 0.01);
    }
    auto stats = analysis::Analyze({}, *f);
    ASSERT_TRUE(stats.ok());
    prepared->islandPoints(*f, *stats);  // any grid gives finite steps
  }
}

TEST(IslandPoints, OnePointPerSmallIslandAndAGridOnLargeOnes) {
  // Islands of 1 mm² and about 5 mm² starting at 2 mm beside a block.
  mesh::Mesh m = box(0, 0, 0, 6, 6, 4);
  m.Append(box(8, 0, 2, 9, 1, 3));
  m.Append(box(12, 0, 2, 14.2f, 2.2f, 3));
  Plan plan = planFor(m);
  // Spacing 2: one point on the small island, a point and one grid row on
  // the large one. Spacing 0.5 is taken as 1 and grids both.
  struct Case {
    float spacing;
    size_t points;
  };
  for (Case c : {Case{2, 3}, Case{1, 10}, Case{0.5f, 10}, Case{10, 2}}) {
    plan.Support.Spacing = c.spacing;
    auto prepared = Prepare({}, plan);
    ASSERT_TRUE(prepared.ok());
    auto f = prepared->PreviewFile({}, 2, nullptr);
    ASSERT_TRUE(f.ok());
    auto stats = analysis::Analyze({}, *f);
    ASSERT_TRUE(stats.ok());
    ASSERT_EQ(stats->Islands.size(), 2u);
    auto pts = prepared->islandPoints(*f, *stats);
    EXPECT_EQ(pts.size(), c.points) << c.spacing;
    mesh::Box b = prepared->Placed.Bounds();
    for (Vec v : pts) {
      EXPECT_NEAR(v.Z, 2, 1e-4);
      EXPECT_GT(v.X, b.Lo.X + 7.9f);
      EXPECT_LT(v.Y, b.Lo.Y + 2.3f);
    }
  }
}

TEST(SettleIslands, LooksEvenWithoutSupportsAndFixesWithThem) {
  Steps steps;
  Plan p = planFor(floating());
  p.OnStep = steps.fn();
  auto bare = Prepare({}, p);
  ASSERT_TRUE(bare.ok());
  steps.seen.clear();
  auto left = bare->SettleIslands({}, 2, 4, nullptr);
  ASSERT_TRUE(left.ok());
  EXPECT_EQ(*left, 1);
  EXPECT_EQ(steps.seen, (StepList{{StepSlice, 0}, {StepAnalyse, 0}}));

  p.Supports = true;
  p.NoSupport = true;
  auto missed = Prepare({}, p);
  ASSERT_TRUE(missed.ok());
  missed->Sup = support::Result{};
  steps.seen.clear();
  auto once = missed->SettleIslands({}, 2, 1, nullptr);
  ASSERT_TRUE(once.ok());
  EXPECT_GT(*once, 0);
  EXPECT_EQ(steps.seen, (StepList{{StepSlice, 0}, {StepAnalyse, 0}}));
  auto settled = missed->SettleIslands({}, 2, 4, nullptr);
  ASSERT_TRUE(settled.ok());
  EXPECT_EQ(*settled, 0);
}

}  // namespace
}  // namespace prep

namespace prep {
namespace {

TEST(SupportIslands, PointsWithinHalfAMillimetreOfTheOutlineCount) {
  Plan p = planFor(mesh::Mesh(box(0, 0, 0, 8, 8, 6)));
  p.Supports = true;
  auto prepared = Prepare({}, p);
  ASSERT_TRUE(prepared.ok());
  mesh::Box b = prepared->Placed.Bounds();
  float y = (b.Lo.Y + b.Hi.Y) / 2;
  EXPECT_FALSE(prepared->supportIslands({{b.Lo.X - 0.6f, y, 2}}));
  EXPECT_TRUE(prepared->Sup->Extra().empty());
  Vec near{b.Lo.X - 0.4f, y, 2};
  EXPECT_TRUE(prepared->supportIslands({near}));
  ASSERT_EQ(prepared->Sup->Extra().size(), 1u);
  EXPECT_EQ(prepared->Sup->Extra()[0], near);
  // A later round keeps the points of the earlier ones.
  EXPECT_TRUE(prepared->supportIslands({{b.Hi.X, y, 3}}));
  EXPECT_EQ(prepared->Sup->Extra().size(), 2u);
}

TEST(SupportOptions, KeepSupportsAwayFromHolesAndReachIntoCavities) {
  Plan p = planFor(mesh::Mesh(box(0, 0, 0, 20, 20, 20)));
  p.Supports = true;
  p.NoSupport = true;
  p.Hollow = true;
  p.HollowOpt.WallMM = 2;
  p.Support.Avoid = {{{1, 1, 1}, 1}};
  auto prepared = Prepare({}, p);
  ASSERT_TRUE(prepared.ok()) << prepared.error().Message();
  ASSERT_FALSE(prepared->Hol->Holes.empty());
  support::Options o = prepared->supportOptions();
  EXPECT_FLOAT_EQ(o.Bed[2], static_cast<float>(Printers()[0].PlateW()));
  ASSERT_EQ(o.Avoid.size(), 1 + 2 * prepared->Hol->Holes.size());
  const hollow::Hole& h = prepared->Hol->Holes[0];
  EXPECT_EQ(o.Avoid[1].C, h.B);
  EXPECT_EQ(o.Avoid[2].C, h.A);
  EXPECT_FLOAT_EQ(o.Avoid[1].R, h.R + 2);
  ASSERT_TRUE(static_cast<bool>(o.InCavity));
  mesh::Box b = prepared->Placed.Bounds();
  Vec centre = (b.Lo + b.Hi) * 0.5f;
  EXPECT_TRUE(o.InCavity(centre));
  EXPECT_LT(o.CavityFloor(centre), centre.Z);
}

}  // namespace
}  // namespace prep
