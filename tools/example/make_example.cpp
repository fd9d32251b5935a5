// Writes the built-in example of `make run` into a folder: a small sliced
// print (example.pm7, made by our own writer) and a model to prepare
// (example.stl, made from our solid shapes).
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/file.h"
#include "format/pm7/testdata.h"
#include "mesh/mesh.h"
#include "mesh/models.h"

namespace {

// A 20 mm boat-like block with a hollow hull: overhangs, a cavity and an
// island-prone bridge, enough to give every check something to say.
mesh::Mesh exampleModel() {
  mesh::Mesh m;
  m.Prism({{0, 0}, {30, 0}, {30, 14}, {0, 14}}, 0, 4);
  m.Prism({{0, 0}, {30, 0}, {30, 3}, {0, 3}}, 4, 14);
  m.Prism({{0, 11}, {30, 11}, {30, 14}, {0, 14}}, 4, 14);
  m.Prism({{-8, 0}, {0, 0}, {0, 14}, {-8, 14}}, 10, 14);
  m.Frustum({15, 7, 4}, {15, 7, 20}, 2, 1, 24);
  return m;
}

// Writes the two models the benchmarks time whole batch runs on: a
// 200 x 110 x 100 mm solid box (hollowed by the run itself) and the dense
// spheres-and-tori model of about 1.1 million triangles.
int writeBenchModels(const std::filesystem::path& dir) {
  mesh::Mesh box;
  box.Prism({{0, 0}, {200, 0}, {200, 110}, {0, 110}}, 0, 100);
  auto s = core::WriteFileAtomic(dir / "box.stl", box.STLBytes("Quillomer bench box"));
  if (s.ok()) {
    s = core::WriteFileAtomic(dir / "dense.stl",
                              mesh::DenseModel(1100000).STLBytes("Quillomer bench dense"));
  }
  if (!s.ok()) {
    std::cerr << "make_example: " << s.error().Message() << "\n";
    return 1;
  }
  return 0;
}

// The layer count after "-large folder", 2000 when none is given; 0 when the
// text is not a count a .pm7 file can hold.
int64_t largeLayers(int argc, char** argv) {
  if (argc < 4) return 2000;
  try {
    size_t used = 0;
    long long n = std::stoll(argv[3], &used);
    return used == std::string(argv[3]).size() && n >= 1 && n <= 65000 ? n : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// Writes the print of the most holes a layer can have: 20 layers of a
// 2000 x 2000 pixel checkerboard whose every unlit pixel is a suction cup
// through all layers, for measuring what analysis holds per hole.
int writeChecker(const std::filesystem::path& dir) {
  auto s = pm7::testdata::Save(dir / "checker.pm7", pm7::testdata::CheckerPrint());
  if (!s.ok()) {
    std::cerr << "make_example: " << s.error().Message() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // "-large folder [layers]" writes a full-size print instead (13312 x 5120,
  // 2000 layers unless a count is given), for timing whole batch runs.
  // "-models" writes the STL models of the timed batch slicing runs.
  bool large = (argc == 3 || argc == 4) && std::string(argv[1]) == "-large";
  bool models = argc == 3 && std::string(argv[1]) == "-models";
  // "-checker" writes the checkerboard print of the most holes per layer.
  bool checker = argc == 3 && std::string(argv[1]) == "-checker";
  const int64_t largeCount = large ? largeLayers(argc, argv) : 0;
  if ((argc != 2 && !large && !models && !checker) || (large && largeCount == 0)) {
    std::cerr << "usage: make_example [-large folder [layers] | -models folder | -checker folder | "
                 "folder]\n";
    return 2;
  }
  std::filesystem::path dir(argv[large ? 2 : argc - 1]);
  std::filesystem::create_directories(dir);
  if (models) return writeBenchModels(dir);
  if (checker) return writeChecker(dir);
  pm7::testdata::Plate plate{1330, 512, 4, 3};
  int64_t layers = 120;
  if (large) {
    plate = pm7::testdata::Plate{};
    layers = largeCount;
  }
  auto s = pm7::testdata::Save(dir / "example.pm7", pm7::testdata::MakeJob(plate, layers));
  if (!s.ok()) {
    std::cerr << "make_example: " << s.error().Message() << "\n";
    return 1;
  }
  s = core::WriteFileAtomic(dir / "example.stl", exampleModel().STLBytes("Quillomer example"));
  if (!s.ok()) {
    std::cerr << "make_example: " << s.error().Message() << "\n";
    return 1;
  }
  return 0;
}
