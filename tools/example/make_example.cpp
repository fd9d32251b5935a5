// Writes the built-in example of `make run` into a folder: a small sliced
// print (example.pm7, made by our own writer) and a model to prepare
// (example.stl, made from our solid shapes).
#include <filesystem>
#include <iostream>
#include <string>

#include "core/file.h"
#include "format/pm7/testdata.h"
#include "mesh/mesh.h"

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

}  // namespace

int main(int argc, char** argv) {
  // "-large" writes a full-size print instead (13312 x 5120, 2000 layers),
  // for timing whole batch runs.
  bool large = argc == 3 && std::string(argv[1]) == "-large";
  if (argc != 2 && !large) {
    std::cerr << "usage: make_example [-large] folder\n";
    return 2;
  }
  std::filesystem::path dir(argv[argc - 1]);
  std::filesystem::create_directories(dir);
  pm7::testdata::Plate plate{1330, 512, 4, 3};
  int64_t layers = 120;
  if (large) {
    plate = pm7::testdata::Plate{};
    layers = 2000;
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
