// Orientation metrics of one model for any number of down directions: the
// model is prepared once (normals, areas, edges), then directions are scored
// eight at a time so that one pass over vertices, faces and edges serves all
// eight. Private to the orientation search; included by its sources and tests.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "orient/orient.h"

namespace orient::detail {

// Directions scored together in one pass over the model.
inline constexpr int kBatch = 8;

// One model prepared for scoring: the closed, outward-wound solid of the
// mesh (mesh::Solid), so that an open base or flipped normals score as the
// solid the slicer prints, moved so that its bounding box is centred on the
// origin, so that it scores the same wherever it lies. The solid shares the
// mesh's triangles (and its vertices when it needed neither repair nor
// moving); either way it lives as long as this record.
struct Prepared {
  std::shared_ptr<const Mesh> solid;
  const Mesh* m = nullptr;   // the solid, centred
  std::vector<Vec> n;        // unit outward normal per triangle, zero when degenerate
  std::vector<float> area;   // area per triangle, mm²
  std::vector<uint32_t> ea;  // edges as (ea[k], eb[k]), ea < eb, in order of first appearance
  std::vector<uint32_t> eb;
  std::vector<uint32_t> lone;  // vertices on no edge, never counted as minima
  // Per vertex the sum of its triangles' cross products: a minimum whose
  // sum points down starts a region in mid-air, one whose sum points up
  // (the floor of a cavity) only opens a hole.
  std::vector<Vec> vn;
  // The faces of non-zero area (not-a-number areas included) in their
  // order, one array per field, so that scoring reads them in straight runs.
  struct Faces {
    std::vector<float> nx, ny, nz;     // unit outward normal
    std::vector<float> area;           // mm²
    std::vector<uint32_t> v0, v1, v2;  // corners
  } faces;
  // The footprint's sample vertices (every s-th one, fewer than 8000), by
  // coordinate.
  std::vector<float> sx, sy, sz;
  Options opt;
};

// Bins every face adds its share to, +0.0 past the bins it spans, so that
// most faces are added without a branch; the rest of a longer span follows
// in a loop.
inline constexpr int kShareRun = 3;
// Bins of the profile histogram: kProfileBins, the top bin, and room for
// the bins past the top that a face's fixed run may touch.
inline constexpr int kHistBins = kProfileBins + kShareRun;

// Scratch of one worker, reused for every batch; it only grows.
struct ScoreBuffer {
  std::vector<float> heights;  // kBatch heights per vertex
  std::vector<uint8_t> flags;  // still-a-minimum bits per vertex, bit i for direction i
  std::array<std::array<double, kHistBins>, kBatch> hist{};
  std::vector<float> qx, qy;  // footprint sample points turned down, X and Y
};

Prepared prepare(const Mesh& m, const Options& opt);

// Fills every field of out[i] for downs[i] except the painted-area and
// footprint fields; at most kBatch directions.
void scoreBatch(const Prepared& p, std::span<const Vec> downs, std::span<Metrics> out,
                ScoreBuffer& buf);

// Adds the painted areas that would need support with d facing down.
void protect(const Prepared& p, Vec d, Metrics& m);

// Chooses the yaw of the smallest footprint (when that misses the plate, the
// smallest that fits, in steps of a degree) and fills FootW, FootH, Yaw, Fits.
void footprint(const Prepared& p, Metrics& m, ScoreBuffer& buf, Vec d);

// The same for a given yaw.
void footprintAt(const Prepared& p, Metrics& m, double yaw, Vec d);

// scoreBatch of d alone, then protect.
Metrics score(const Prepared& p, ScoreBuffer& buf, Vec d);

// The stand-alone verdict of a candidate scored without supports, from its
// first layer (mm²) and the rest of its figures.
void standAlone(Metrics& m, double firstMM2);

// The area share of a triangle with corner heights a, b, c (above the
// lowest point) that lies below height t.
double shareBelow(float a, float b, float c, float t);

// Up to `most` outward normals of the model's largest flat faces, largest
// first: the directions a model printed on the plate may rest on.
std::vector<Vec> flatDirections(const Prepared& p, int most);

// The search's steps, open to the benchmark.

// The flat faces' normals a search without supports scores besides.
inline constexpr int kFlatDirections = 12;
// The axis directions scored besides the even spread.
inline constexpr Vec kAxes[] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0},
                                {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
// Refinement: the best few distinct directions, each with a cap of
// directions close around it.
inline constexpr int kRefineCount = 5;
inline constexpr double kRefineApartDeg = 20;
inline constexpr int kRefinePerCentre = 60;
inline constexpr double kRefineCapRad = 0.13962634015954636;  // 8 degrees

// n directions spread evenly over the cap of half-angle thetaMax around c.
std::vector<Vec> around(int n, double thetaMax, Vec c);

// One complete candidate per direction (normalised), in the same order, on
// `workers` threads (0: one per logical processor); cancellation is the only
// error.
core::Result<std::vector<Candidate>> scoreAll(const Prepared& p, std::stop_token stop,
                                              const std::vector<Vec>& dirs, Progress* progress,
                                              int workers);

}  // namespace orient::detail
