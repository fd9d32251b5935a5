/*
 * Runs OrientFiles on small models written to a temporary folder, then checks the files it leaves
 * and the lines it prints. The cases cover two inputs in one run, a model too long for the
 * printer, and a preset name that is refused before the inputs are opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "batch.h"
#include "core/file.h"
#include "mesh/mesh.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    // The process id keeps test programs running at the same time out of each other's folder.
    path = fs::temp_directory_path() / ("quillomer-orient-" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

// A 40 x 10 x 4 mm bar with a small tower: no symmetric answer to hide faults.
std::string writeModel(const fs::path& p, float sizeX = 40) {
  mesh::Mesh m;
  // The bar starts at z = 3 and has a corner at x = y = 0, so an output that was not moved would
  // fail the plate checks.
  m.Prism({{0, 0}, {sizeX, 0}, {sizeX, 10}, {0, 10}}, 3, 7);
  m.Prism({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, 7, 12);
  EXPECT_TRUE(core::WriteFileDirect(p, m.STLBytes("test")).ok());
  return p.string();
}

TEST(BatchOrient, WritesTheWholeModelOnThePlateCentre) {
  TempDir dir;
  std::string a = writeModel(dir.path / "a.stl");
  std::string b = writeModel(dir.path / "b.stl");
  std::ostringstream out;
  ASSERT_TRUE(OrientFiles("out.stl", "fewest SUPPORTS", {a, b}, out).ok());
  EXPECT_FALSE(fs::exists("out.stl"));
  auto in = mesh::Load(a);
  auto written = mesh::Load(dir.path / "a-oriented.stl");
  ASSERT_TRUE(written.ok()) << written.error().Message();
  EXPECT_EQ(written->T.size(), in->T.size());
  mesh::Box box = written->Bounds();
  EXPECT_EQ(box.Lo.Z, 0);
  orient::Options d = orient::DefaultOptions();
  EXPECT_NEAR((box.Lo.X + box.Hi.X) / 2, d.PlateW / 2, 1e-3);
  EXPECT_NEAR((box.Lo.Y + box.Hi.Y) / 2, d.PlateH / 2, 1e-3);
  std::string lines = out.str();
  EXPECT_NE(lines.find((dir.path / "a-oriented.stl").string() + ": "), std::string::npos);
  EXPECT_NE(lines.find(" mm tall, ~"), std::string::npos);
  EXPECT_NE(lines.find(" support points, peel "), std::string::npos);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
}

TEST(BatchOrient, ModelsTooLargeAreWrittenAndSaySo) {
  TempDir dir;
  // 400 mm is within CheckSize's limit of 10000 mm, so the model is written and the misfit is just
  // noted on its line.
  std::string a = writeModel(dir.path / "big.stl", 400);
  std::ostringstream out;
  ASSERT_TRUE(OrientFiles("-auto", "Balanced", {a}, out).ok());
  EXPECT_NE(out.str().find(" (does not fit an M7)\n"), std::string::npos);
}

TEST(BatchOrient, UnknownPresetFailsBeforeAnyInputIsRead) {
  std::ostringstream out;
  // The input does not exist, so the preset error shows that the name is looked up first.
  auto s = OrientFiles("x.stl", "", {"/nonexistent/model.stl"}, out);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(),
            "unknown preset \"\" (have: Balanced, Fewest supports, Fastest, Best surface, Low "
            "peel force, Protect painted)");
}

}  // namespace
}  // namespace cli
