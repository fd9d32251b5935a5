// Generated .pm7 content for tests and benchmarks: realistic layer images
// (several parts of changing outline, some starting in mid-air, one hollow,
// anti-aliased edges) built straight into PW0 row by row, and complete jobs
// ready for Write. Deterministic for a given plate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "format/pm7/pm7.h"

namespace pm7::testdata {

// The plate and the parts drawn on it.
struct Plate {
  int64_t W = 13312;  // pixels across
  int64_t H = 5120;   // pixels along
  int Parts = 8;      // parts spread over the plate
  uint32_t Seed = 1;  // varies their sizes and shapes
};

// The PW0 image of layer i of n, encoded without a full pixel buffer.
std::string LayerImage(const Plate& p, int64_t i, int64_t n);
// The same image as W x H grey pixels.
std::vector<uint8_t> LayerPixels(const Plate& p, int64_t i, int64_t n);

// The built-in machine profile with another pixel grid.
std::string ProfileFor(int64_t w, int64_t h);

// A complete job of n layers 0.05 mm thick (3 bottom layers) for the
// "Anycubic Photon Mono M7 Pro", with two small previews. A plate of another
// size than the printer's carries its own profile. Layers are generated on
// `workers` threads (0: one per core).
Job MakeJob(const Plate& p, int64_t n, int workers = 0);

// A checkerboard of single pixels on a w x h grid: pixel (x, y) is lit when
// x + y + shift is even. Each unlit pixel away from the border is a hole of
// its own, the most holes a layer can have.
std::string CheckerImage(int64_t w, int64_t h, int64_t shift);
// A job of n checkerboard layers (as MakeJob's, with its own profile);
// layer i is shifted by i when `alternate` is set, so every hole lies over a
// lit pixel, else all layers are alike.
Job CheckerJob(int64_t w, int64_t h, int64_t n, bool alternate);
// The checkerboard print the tests and benchmarks of analysis memory use:
// 20 layers of 2000 x 2000 pixels alike, 2 million suction cups.
inline Job CheckerPrint() { return CheckerJob(2000, 2000, 20, false); }

// Writes the job to path through a temporary beside it.
core::Status Save(const std::filesystem::path& path, const Job& job, int workers = 0);

}  // namespace pm7::testdata
