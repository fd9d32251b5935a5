/*
 * Slices small generated shapes and checks the report lines, the warnings, the .pm7 files and,
 * through SliceModel, the layers themselves. The helpers write STL models into a Sandbox and wrap
 * their paths in a SliceRequest for SliceFiles. The Sandbox has to exist before resin profiles are
 * read: it points the configuration folder at the test's own directory, and a user's profiles
 * could otherwise change the results. The warning texts and support options are also tested
 * directly with values made by hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "batch.h"
#include "core/file.h"
#include "core/testdir.h"
#include "format/pm7/pm7.h"
#include "mesh/mesh.h"
#include "mesh/models.h"
#include "orient/testmesh.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// A test folder that is also the configuration folder.
struct Sandbox : core::TestDir {
  // The base is built first, so path() is ready here. The variable belongs to the whole process
  // and stays set after the Sandbox is gone, until the next one overwrites it; two alive at once
  // would share the later one's configuration.
  Sandbox() : core::TestDir("quillomer-slice") {
    ::setenv("XDG_CONFIG_HOME", (path() / "config").c_str(), 1);
  }
};

// One corner is at the origin and the cube rests on z = 0. EXPECT_TRUE is used because ASSERT_TRUE
// needs a function that returns void.
std::string writeCube(const fs::path& p, float size) {
  mesh::Mesh m;
  m.Prism({{0, 0}, {size, 0}, {size, size}, {0, size}}, 0, size);
  EXPECT_TRUE(core::WriteFileDirect(p, m.STLBytes("cube")).ok());
  return p.string();
}

// A table with a top that overhangs its single leg on every side.
std::string writeTable(const fs::path& p) {
  mesh::Mesh m;
  m.Prism({{4, 4}, {8, 4}, {8, 8}, {4, 8}}, 0, 6);
  m.Prism({{0, 0}, {12, 0}, {12, 12}, {0, 12}}, 6, 8);
  EXPECT_TRUE(core::WriteFileDirect(p, m.STLBytes("table")).ok());
  return p.string();
}

SliceRequest request(std::string out, std::vector<std::string> inputs) {
  SliceRequest r;
  r.Out = std::move(out);
  r.Inputs = std::move(inputs);
  return r;
}

// Returns the count from a line holding ": 160 layers, 1.2 ml, " as 160. Without a match it
// returns -1, which no real count equals, instead of letting stoll throw on an empty text.
int64_t layersInLine(const std::string& line) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(line, m, std::regex(": (\\d+) layers, ([0-9.]+) ml, ")));
  return m.empty() ? -1 : std::stoll(m[1]);
}

TEST(BatchSlice, SolidCubeBecomesAReadablePrint) {
  Sandbox box;
  std::string cube = writeCube(box / "cube.stl", 8);
  std::ostringstream out;
  auto s = SliceFiles(request((box / "cube.pm7").string(), {cube}), out);
  ASSERT_TRUE(s.ok()) << s.error().Message();
  auto file = pm7::Open(box / "cube.pm7");
  ASSERT_TRUE(file.ok()) << file.error().Message();
  EXPECT_EQ(file->LayerCount(), layersInLine(out.str()));
  EXPECT_NE(out.str().find(", supports "), std::string::npos);
  EXPECT_EQ(out.str().find("cavities"), std::string::npos);
  EXPECT_FALSE(file->Previews.empty());
  EXPECT_GT(file->Summary.VolumeML, 0.5);
  EXPECT_TRUE(core::TemporariesIn(box.path()).empty());
  // The print is also a zip archive that a separate tool must accept. Where unzip is not installed
  // the step is skipped, so the test does not depend on it.
  if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
    std::string cmd = "unzip -tq " + (box / "cube.pm7").string() + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::ostringstream rep;
  ASSERT_TRUE(
      WriteReports("-auto", "Standard Resin", {(box / "cube.pm7").string()}, rep, rep).ok());
}

TEST(BatchSlice, HollowedAndUnsupportedModelsSayWhatTheyGot) {
  Sandbox box;
  std::string cube = writeCube(box / "hollow.stl", 16);
  std::string table = writeTable(box / "table.stl");
  SliceRequest r = request("-auto", {cube});
  r.HollowMM = 2;
  r.NoSupports = true;
  std::ostringstream out;
  auto s = SliceFiles(r, out);
  ASSERT_TRUE(s.ok()) << s.error().Message();
  EXPECT_NE(out.str().find(", 1 cavity ("), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(" saved) with 2 holes ["), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find(", supports "), std::string::npos);

  std::ostringstream two;
  // One fixed name cannot serve two inputs, so "out.pm7" is dropped and the prints go next to
  // their models. The check for it below looks in the working directory, where that name would
  // have landed.
  SliceRequest both = request("out.pm7", {cube, table});
  both.Density = "dense";
  s = SliceFiles(both, two);
  ASSERT_TRUE(s.ok()) << s.error().Message();
  EXPECT_TRUE(fs::exists(box / "hollow.pm7"));
  EXPECT_TRUE(fs::exists(box / "table.pm7"));
  EXPECT_FALSE(fs::exists("out.pm7"));
  std::string lines = two.str();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
}

TEST(BatchSlice, IslandsLeftInAWrittenFileAreToldWithTheirCountAndFirstLayer) {
  analysis::Stats stats;
  EXPECT_EQ(IslandWarning("a.pm7", stats, 0.05), "");
  analysis::Island small, at57, at80;
  small.Layer = 12;
  small.AreaMM2 = 0.005;  // below what the layer checks count
  at57.Layer = 57;
  at57.AreaMM2 = 0.4;
  at80.Layer = 80;
  at80.AreaMM2 = 2;
  stats.Islands = {small};
  EXPECT_EQ(IslandWarning("a.pm7", stats, 0.05), "");
  // The speck at layer 12 is too small to count, so it must change neither the number nor the
  // first layer: 1 island, at 80 x 0.05 mm = 4.00 mm.
  stats.Islands = {small, at80};
  EXPECT_EQ(IslandWarning("a.pm7", stats, 0.05),
            "a.pm7: 1 island still starts in mid-air, first at layer 80 (4.00 mm): the print will "
            "fail there; support it by hand or try another orientation");
  // Layer 80 stands before layer 57 in the list, so the text must give the lowest layer and not
  // the first entry: 57 x 0.05 mm = 2.85 mm.
  stats.Islands = {small, at80, at57};
  EXPECT_EQ(IslandWarning("a.pm7", stats, 0.05),
            "a.pm7: 2 islands still start in mid-air, first at layer 57 (2.85 mm): the print will "
            "fail there; support them by hand or try another orientation");

  // A print without islands says nothing on standard error.
  Sandbox box;
  std::string cube = writeCube(box / "cube.stl", 8);
  std::ostringstream out, err;
  auto s = SliceFiles(request((box / "cube.pm7").string(), {cube}), out, err);
  ASSERT_TRUE(s.ok()) << s.error().Message();
  EXPECT_EQ(err.str(), "");
}

// The same box a million millimetres away prints as it does at the origin:
// the same orientation, layers, volume and supports.
TEST(BatchSlice, AModelFarFromTheOriginSlicesAsItDoesAtTheOrigin) {
  Sandbox box;
  // Slices a 30 x 20 x 10 mm box at the given corner and returns the report from the first ": " up
  // to the last " [". This cuts off the file name, which differs between the runs, so the rest
  // compares as plain text.
  auto line = [&](const std::string& name, mesh::Vec at) {
    mesh::Mesh m;
    m.Prism({{at.X, at.Y}, {at.X + 30, at.Y}, {at.X + 30, at.Y + 20}, {at.X, at.Y + 20}}, at.Z,
            at.Z + 10);
    EXPECT_TRUE(core::WriteFileDirect(box / (name + ".stl"), m.STLBytes("box")).ok());
    std::ostringstream out;
    auto s = SliceFiles(request("-auto", {(box / (name + ".stl")).string()}), out);
    EXPECT_TRUE(s.ok()) << s.error().Message();
    std::string text = out.str();
    return text.substr(text.find(": "), text.rfind(" [") - text.find(": "));
  };
  const std::string here = line("here", {0, 0, 0});
  EXPECT_NE(here.find("supports"), std::string::npos) << here;
  // Whole millimetres are exact in a 32-bit float even near 300000, where neighbouring values lie
  // 1/32 mm apart. The far box keeps its true size, so a difference must come from the processing.
  EXPECT_EQ(line("far", {-3e5f, 2e5f, 1e5f}), here);
}

// -slice -no-supports as a user runs it on plain shapes: each is sliced
// standing on its largest flat face (its first layer is that face, its
// layers its height), the file's own island check finds nothing and the run
// warns of nothing.
TEST(BatchSlice, WithoutSupportsEachShapeStandsOnItsLargestFace) {
  Sandbox box;
  auto profile = OpenResinStore(true, nullptr)->Find("Standard Resin");
  ASSERT_TRUE(profile);
  mesh::Mesh cone, disc;
  // 30 mm at 0.05 mm makes 600 layers, and the base has pi x 14.09 x 14.09, about 624 mm2, within
  // the 1 % allowed around 622.
  cone.Frustum({0, 0, 0}, {0, 0, 30}, 14.09f, 0, 96);
  disc.Frustum({0, 0, 0}, {0, 0, 0.2f}, 20, 20, 96);
  // The underside is a full circle of 20 mm radius, about 1256 mm2. Upside down, only the middle
  // disc and the rim would touch the plate, pi x (64 + 400 - 324) or about 440 mm2, so the badge
  // has to stand on its underside.
  const mesh::Mesh badge = orient::testmesh::Revolved(
      {{0, 0}, {20, 0}, {20, 2.8f}, {18, 2.8f}, {18, 2}, {8, 2}, {8, 2.8f}, {0, 2.8f}}, 128);
  struct Case {
    const char* name;
    mesh::Mesh m;
    size_t layers;    // at 0.05 mm
    double firstMM2;  // the face it stands on
  } cases[] = {
      {"cone", cone, 600, 622},
      {"0.2 mm disc", disc, 4, 1256},
      {"flat badge", badge, 56, 1256},
      {"box", orient::testmesh::Box(30, 20, 10), 200, 600},
  };
  SliceRequest req = request("-auto", {});
  req.NoSupports = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = SliceModel(req, c.name, c.m, *profile, orient::WeightPresets[0].W,
                        SupportOptionsFor(req), {});
    ASSERT_TRUE(s.ok()) << s.error().Message();
    EXPECT_EQ(s->Job.Layers.size(), c.layers);
    EXPECT_NEAR(s->Job.Layers[0].AreaMM2, c.firstMM2, c.firstMM2 * 0.01);
    ASSERT_TRUE(s->Prepared.Stats);
    EXPECT_TRUE(s->Prepared.Stats->Islands.empty());
    EXPECT_FALSE(s->Prepared.Sup);
    EXPECT_FALSE(s->OffPlate);
    EXPECT_EQ(NoSupportsWarning("x.pm7", *s), "");
  }
}

// A sphere has nothing to stand on: the run says so and why, and writes it
// one layer above the plate, so that the file's own island check finds it
// starting in mid-air.
TEST(BatchSlice, WithoutSupportsAModelThatCannotStandIsSaidToFail) {
  Sandbox box;
  const std::string path = (box / "ball.stl").string();
  ASSERT_TRUE(
      core::WriteFileDirect(path, mesh::Sphere({0, 0, 15}, 15, 64, 32).STLBytes("ball")).ok());
  SliceRequest req = request((box / "ball.pm7").string(), {path});
  req.NoSupports = true;
  std::ostringstream out, err;
  // The run itself succeeds although the print will fail: the verdict goes to the error stream and
  // does not become an error result.
  ASSERT_TRUE(SliceFiles(req, out, err).ok());
  EXPECT_NE(err.str().find("ball.pm7: cannot print without supports: its first layer on the "
                           "plate would be "),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("; written one layer above the plate, held by nothing: the print will "
                           "fail, slice it with supports\n"),
            std::string::npos)
      << err.str();

  auto profile = OpenResinStore(true, nullptr)->Find("Standard Resin");
  auto s = SliceModel(req, path, mesh::Sphere({0, 0, 15}, 15, 64, 32), *profile,
                      orient::WeightPresets[0].W, SupportOptionsFor(req), {});
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(s->OffPlate);
  // Lifting the sphere by one layer leaves layer 0 empty. Its material begins at layer 1 with
  // nothing below, and as layers count from 0 here, that is where the first island must be.
  EXPECT_EQ(s->Job.Layers[0].AreaMM2, 0);
  ASSERT_TRUE(s->Prepared.Stats);
  ASSERT_FALSE(s->Prepared.Stats->Islands.empty());
  EXPECT_EQ(s->Prepared.Stats->Islands[0].Layer, 1);
  EXPECT_GE(s->Prepared.Stats->Islands[0].AreaMM2, 1);

  // Islands the written file still has are said to fail too.
  SlicedModel held;
  held.Prepared.Stats = analysis::Stats{};
  EXPECT_EQ(NoSupportsWarning("a.pm7", held), "");
  analysis::Island speck, big;
  speck.AreaMM2 = 0.005;
  big.AreaMM2 = 3;
  held.Prepared.Stats->Islands = {speck, big, big};
  EXPECT_EQ(NoSupportsWarning("a.pm7", held),
            "a.pm7: cannot print without supports: 2 islands start in mid-air with nothing to hold "
            "them: the print will fail, slice it with supports");
}

TEST(BatchSlice, FailuresLeaveNoFileBehind) {
  Sandbox box;
  std::ostringstream out;
  // The model path does not exist either, yet the message names the resin: the profile is looked
  // up before the inputs are opened.
  SliceRequest noResin = request("x.pm7", {"/nonexistent/m.stl"});
  noResin.Resin = "";
  auto s = SliceFiles(noResin, out);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "no resin profile named \"\"");

  std::string big = writeCube(box / "big.stl", 400);
  std::string target = (box / "big.pm7").string();
  s = SliceFiles(request(target, {big}), out);
  ASSERT_FALSE(s.ok());
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the path of the model at fault.
  EXPECT_EQ(s.error().Message().rfind(big + ": ", 0), 0u) << s.error().Message();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(core::TemporariesIn(box.path()).empty());

  ASSERT_TRUE(core::WriteFileDirect(box / "bad.stl", "solid x\nfacet nonsense\n").ok());
  s = SliceFiles(request(target, {(box / "bad.stl").string()}), out);
  ASSERT_FALSE(s.ok());
  EXPECT_FALSE(fs::exists(target));
}

TEST(BatchSlice, DensityNamesIgnoreCaseAndUnknownOnesKeepTheDefault) {
  SliceRequest r;
  r.LiftMM = 7;
  // "Denser" begins like "dense" but must give the same 3.5 as "Normal", so names are compared
  // whole. Choosing a density must also leave the requested lift alone.
  for (auto [name, want] :
       {std::pair{"dense", 2.5f}, {"SPARSE", 5.0f}, {"Normal", 3.5f}, {"Denser", 3.5f}}) {
    r.Density = name;
    support::Options o = SupportOptionsFor(r);
    EXPECT_EQ(o.Spacing, want) << name;
    EXPECT_EQ(o.LiftMM, 7);
  }
}

// A broken profile file could hold the resin asked for, so the run stops,
// naming the file and what is wrong with it, even for a built-in name.
TEST(BatchSlice, ABrokenUserProfileStopsTheRunNamingTheFile) {
  Sandbox box;
  fs::create_directories(box.path() / "config/Quillomer/resins");
  ASSERT_TRUE(
      core::WriteFileDirect(box.path() / "config/Quillomer/resins/broken.yaml", "[: x").ok());
  std::ostringstream out;
  auto s = SliceFiles(request("x.pm7", {"/nonexistent/m.stl"}), out);
  ASSERT_FALSE(s.ok());
  std::string want = (box.path() / "config/Quillomer/resins/broken.yaml").string() + ": line 1, ";
  EXPECT_EQ(s.error().Message().rfind(want, 0), 0u) << s.error().Message();
}

// A resin whose values cannot print is refused before any model is read,
// with the words the window's save run refuses it with.
TEST(BatchSlice, AResinWhoseSettingsCannotPrintIsRefusedAsTheWindowRefusesIt) {
  Sandbox box;
  fs::create_directories(box.path() / "config/Quillomer/resins");
  // The profile is found by its name entry, not by the file name dark.yaml. The request sets no
  // layer height, so the 0.05 mm in the expected message comes from this preset.
  ASSERT_TRUE(core::WriteFileDirect(box.path() / "config/Quillomer/resins/dark.yaml",
                                    "name: Dark Resin\n"
                                    "presets:\n"
                                    "  - {layer_height: 0.05, exposure: 0, bottom_exposure: 20}\n")
                  .ok());
  std::string cube = writeCube(box / "cube.stl", 8);
  SliceRequest r = request((box / "cube.pm7").string(), {cube});
  r.Resin = "Dark Resin";
  std::ostringstream out;
  auto s = SliceFiles(r, out);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(),
            "\"Dark Resin\" at 0.05 mm: these print settings cannot print: Exposure 0 s: no layer "
            "would cure");
  EXPECT_FALSE(fs::exists(box / "cube.pm7"));
}

}  // namespace
}  // namespace cli
