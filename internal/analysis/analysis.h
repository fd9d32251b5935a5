// Layer analysis of an opened print file: lit area and volume per layer,
// islands, cavities (resin traps and suction cups), the lit bounding box, and
// the coarse voxel volume of the 3D view. Everything works on the horizontal
// runs of lit pixels read straight from the encoded layers; no layer is ever
// expanded into an image. Used by the viewer, the advice, the report, the
// batch runs and the preparation's island check.
//
// Glossary:
//   run      a horizontal stretch of lit pixels of one row (X0 <= x < X1);
//            a pixel is lit when its grey value is not zero.
//   island   an 8-connected lit region of a layer none of whose pixels has a
//            lit pixel straight beneath it on the previous layer.
//   hole     a 4-connected region of unlit pixels of a layer that does not
//            reach the image border (or a row without lit pixels).
//   cavity   holes of neighbouring layers that share a pixel, joined. It is
//            not reported when open towards the plate (a hole lies over
//            outside-connected unlit space of the layer below); it is a suction
//            cup when open towards the film (a hole lies under outside-
//            connected unlit space of the next layer, or in the last layer),
//            otherwise a resin trap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/parallel.h"
#include "core/result.h"
#include "slice/slice.h"

namespace analysis {

using Progress = core::Progress;

// One horizontal run of lit pixels: columns X0 <= x < X1 of row Y.
struct Run {
  int32_t Y = 0;
  int32_t X0 = 0;
  int32_t X1 = 0;
  bool operator==(const Run&) const = default;
};

// A pixel box, maxima exclusive; all bounds 0 when Empty.
struct Box {
  int32_t MinX = 0;
  int32_t MinY = 0;
  int32_t MaxX = 0;
  int32_t MaxY = 0;
  bool Empty = true;
  bool operator==(const Box&) const = default;
};

// A lit region that starts in mid-air.
struct Island {
  int64_t Layer = 0;   // layer index
  int64_t Pixels = 0;  // lit pixels of the region
  double AreaMM2 = 0;  // Pixels x pixel area
  int32_t MinX = 0;    // pixel box, maxima exclusive
  int32_t MinY = 0;
  int32_t MaxX = 0;
  int32_t MaxY = 0;
  double CX = 0;  // mean column index of the pixels
  double CY = 0;  // mean row index of the pixels
  bool operator==(const Island&) const = default;
};

// An island with its runs in row order, for drawing it.
struct IslandShape : Island {
  std::vector<Run> Runs;
};

enum class CavityKind : int {
  ResinTrap = 0,   // sealed on every side
  SuctionCup = 1,  // open only towards the film
};

// "resin trap" for kind 0, "suction cup" for any other value.
std::string_view String(CavityKind kind);

// A reported cavity. The box and centre are those of its largest hole.
struct Cavity {
  CavityKind Kind = CavityKind::ResinTrap;
  int64_t FirstLayer = 0;  // lowest layer with one of its holes
  int64_t LastLayer = 0;   // highest layer with one of its holes
  double VolumeMM3 = 0;
  double MaxAreaMM2 = 0;  // area of its largest single hole
  int64_t MaxLayer = 0;   // layer of that hole
  int32_t MinX = 0;       // pixel box of that hole, maxima exclusive
  int32_t MinY = 0;
  int32_t MaxX = 0;
  int32_t MaxY = 0;
  double CX = 0;  // centroid of that hole, pixel indices
  double CY = 0;

  double VolumeML() const { return VolumeMM3 / 1000; }
  bool operator==(const Cavity&) const = default;
};

// Holes of one layer that belong to reported cavities, by hole number (holes
// are numbered in the order of their first unlit run, row by row): hole
// First + k, for k < Count, belongs to cavity Cavity + k * Step. Step is 0
// (the holes share one cavity) or 1 (each begins the next cavity), so the
// holes of a layer take few spans when neighbouring holes belong together or
// form a regular pattern.
struct HoleSpan {
  int32_t First = 0;
  int32_t Count = 0;
  int64_t Cavity = 0;  // index into Stats::Cavities of hole First
  int32_t Step = 0;
  bool operator==(const HoleSpan&) const = default;
};

// The unlit runs of one cavity cross-section on one layer.
struct HoleShape {
  std::vector<Run> Runs;
  int64_t Cavity = 0;  // index into Stats::Cavities
};

// The result of Analyze. Every per-layer list has one entry per layer.
struct Stats {
  std::vector<double> AreaMM2;                     // lit area per layer, grey pixels in proportion
  double VolumeML = 0;                             // sum of area x thickness, / 1000
  double MaxArea = 0;                              // largest AreaMM2 (0 when all layers are empty)
  int64_t MaxLayer = 0;                            // first layer with MaxArea
  analysis::Box Box;                               // union of the lit boxes of all layers
  std::vector<Island> Islands;                     // by layer, then by Pixels descending
  std::vector<int32_t> IslandsCount;               // islands per layer (0 for layer 0)
  std::vector<Cavity> Cavities;                    // numbered by lowest layer, then hole order
  std::vector<double> CavityArea;                  // per layer, area of cavity holes, mm²
  std::vector<std::vector<HoleSpan>> CavityHoles;  // per layer, holes of reported cavities
};

// The coarse occupancy grid of the 3D view.
struct Volume {
  int NX = 0;                      // cells along x (columns)
  int NY = 0;                      // cells along y (rows)
  int NZ = 0;                      // cells along z (layers)
  std::vector<uint8_t> Data;       // cell (x, y, z) at (z * NY + y) * NX + x; 0 empty, 255 full
  int X0 = 0;                      // pixel column of the corner of cell (0, 0)
  int Y0 = 0;                      // pixel row of the corner of cell (0, 0)
  int CellX = 0;                   // pixels per cell along x
  int CellY = 0;                   // pixels per cell along y
  int Layers = 0;                  // layers per cell along z
  std::array<double, 3> SizeMM{};  // grid size, mm
  std::array<double, 3> CellMM{};  // one cell, mm
};

// Cells along the longest extent of the volume the 3D view asks for.
inline constexpr int ViewCells = 384;

// What one analysis leaves for the next analysis of the same plate, when
// only some layers change in between (preparation re-slices the layers its
// island supports reach): every layer's own results. Before the next call
// the caller sets Same, per layer whether its image is the one this
// analysis saw; that call takes over the results of every layer whose image
// and the one below are unchanged, and leaves its own here.
struct Earlier {
  struct Results;
  std::vector<uint8_t> Same;
  std::shared_ptr<Results> Layers;
};

struct Options {
  int Workers = 0;                       // worker threads; 0 means one per logical processor
  analysis::Earlier* Earlier = nullptr;  // none: every layer is analysed
  // What the workers ahead of the cavity pass may hold (their buffers and
  // the hole links waiting for it); a worker over it waits with its buffers
  // given back. Ordinary prints stay far below it.
  size_t AheadBytes = size_t(512) << 20;
};

// Analyses every layer of the file in chunks of 32 layers, one worker per
// core. When progress is given, Total is set to the layer count and Done
// grows by one per finished layer. The first codec error is returned
// unchanged; a stop request returns core::Cancelled(). The statistics are the
// same whatever the number of workers.
core::Result<Stats> Analyze(std::stop_token stop, const slice::File& file,
                            Progress* progress = nullptr, const Options& options = {});

// The islands of one layer measured against the layer before it, with their
// runs, in no particular order. Empty for layer <= 0.
core::Result<std::vector<IslandShape>> IslandsAt(const slice::File& file, int64_t layer);

// The holes of one layer that belong to cavities recorded in stats, with
// their runs. Empty without stats, for a layer outside the statistics or a
// layer without cavity holes.
core::Result<std::vector<HoleShape>> HolesAt(const slice::File& file, int64_t layer,
                                             const Stats* stats);

// Builds the occupancy grid over box (normally Stats::Box) and the whole print
// height, with about `cells` cells along the longest extent. An empty box or
// a file without layers gives an empty volume. When progress is given, Total
// is set to the layer count and Done grows by one per layer read. The first
// read error is returned unchanged; a stop request returns core::Cancelled().
// A grid out of all proportion to `cells` (a degenerate pixel pitch or layer
// table) and cells < 1 are errors.
core::Result<Volume> BuildVolume(std::stop_token stop, const slice::File& file, const Box& box,
                                 int cells, Progress* progress = nullptr,
                                 const Options& options = {});

}  // namespace analysis
