// Island settling and the preview slice: the sliced plate as an in-memory
// print file, the points under its islands where supports are added, rounds
// of preview slicing with supports added until no islands are left, and the
// down-scaled preview file of the interface's layer view.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "core/text.h"
#include "prep/internal.h"
#include "prep/prep.h"

namespace prep {

using mesh::Vec;

namespace {

// The layer store of a sliced plate held in memory; the layers are shared
// with whoever sliced them.
class memCodec : public slice::Pw0Codec {
 public:
  // Takes a share in the layers, so they stay alive as long as a file reads from them.
  explicit memCodec(std::shared_ptr<const std::vector<slicer::Layer>> ls) : ls_(std::move(ls)) {}
  core::Status Close() override { return core::Ok(); }
  core::Result<std::string> ReadLayer(int64_t i) const override {
    // The range is checked while the index is still signed; a negative one cast to size_t would
    // become a huge position.
    if (i < 0 || i >= static_cast<int64_t>(ls_->size())) {
      return core::Error(core::Sprintf("layer %lld out of range", static_cast<long long>(i)));
    }
    return (*ls_)[static_cast<size_t>(i)].Image;
  }

 private:
  std::shared_ptr<const std::vector<slicer::Layer>> ls_;
};

// A sliced plate as a file: printer grid from the raster, one row per layer.
slice::File plateFile(const Prepared& p, const slicer::Raster& r, std::string format,
                      std::shared_ptr<const std::vector<slicer::Layer>> ls) {
  slice::File f;
  f.Format = std::move(format);
  f.Printer.Name = p.Printer ? p.Printer->Name : std::string();
  f.Printer.ResX = r.W;
  f.Printer.ResY = r.H;
  // The raster's pitch is in millimetres and the file's in micrometres, so 0.05 becomes 50.
  // islandPoints divides by 1000 to get back.
  f.Printer.PixelX = r.PxX * 1000;
  f.Printer.PixelY = r.PxY * 1000;
  f.Printer.BuildZ = p.Printer ? p.Printer->MaxZ : 0;
  double h = p.Settings.LayerHeight;
  f.Layers.reserve(ls->size());
  for (size_t i = 0; i < ls->size(); i++) {
    slice::Layer l;
    l.Index = static_cast<int64_t>(i);
    // Z is the underside of the layer: at a height of 0.05 mm, layer 0 lies at 0 and layer 3 at
    // 0.15.
    l.Z = static_cast<double>(i) * h;
    l.Thickness = h;
    f.Layers.push_back(l);
  }
  // Gives ls away, so it has to come after the loop that reads its size.
  f.Codec = std::make_unique<memCodec>(std::move(ls));
  return f;
}

// A pixel step of s mm at pitch mm per pixel, at least 1 whatever the pitch.
int64_t pixelStep(double s, double pitch) {
  // Written as a negation so that a NaN pitch is caught too. The result must not be 0:
  // islandPoints uses it as a loop step and as a divisor. 2 mm at 0.03 gives 66, and 0.02 mm at
  // 0.05 gives 1.
  if (!(pitch > 0)) return 1;
  return std::max<int64_t>(core::TruncToInt64(std::floor(s / pitch)), 1);
}

}  // namespace

// Wraps the layers with the printer's full raster, so they must have been sliced at that
// resolution. The file is returned along with the figures, since it keeps the layers readable for
// later calls.
core::Result<std::pair<slice::File, analysis::Stats>> Prepared::analyse(
    std::stop_token stop, std::shared_ptr<const std::vector<slicer::Layer>> layers,
    analysis::Earlier* earlier) const {
  if (!Printer) return core::Error("no printer");
  slice::File f = plateFile(*this, Printer->Raster(), "Quillomer", std::move(layers));
  analysis::Options opt;
  opt.Earlier = earlier;
  auto stats = analysis::Analyze(stop, f, nullptr, opt);
  if (!stats.ok()) return stats.error();
  return std::pair<slice::File, analysis::Stats>(std::move(f), std::move(*stats));
}

// Gives one point for each island shape and, for large shapes, a grid of further points at the
// support spacing. They are plate coordinates in millimetres at the underside of the island's
// layer.
std::vector<Vec> Prepared::islandPoints(const slice::File& file,
                                        const analysis::Stats& stats) const {
  const double px = file.Printer.PixelX / 1000, py = file.Printer.PixelY / 1000;
  const double height = static_cast<double>(file.Printer.ResY);
  // A spacing below 1 mm counts as 1, which limits how many points a large island can get.
  const double s = std::max(static_cast<double>(Support.Spacing), 1.0);
  auto at = [&](double x, double y, double z) {
    // The half pixel aims at the pixel's centre. Image rows run against plate Y: with 100 rows of
    // 0.05 mm, row 0 lies at 99.5 * 0.05 = 4.975 mm.
    return Vec{static_cast<float>((x + 0.5) * px), static_cast<float>((height - y - 0.5) * py),
               static_cast<float>(z)};
  };

  std::vector<Vec> out;
  std::set<int64_t> seen;
  for (const analysis::Island& isl : stats.Islands) {
    // IslandsAt gives the shapes of a whole layer, so a second island on that layer would add the
    // same points again.
    if (!seen.insert(isl.Layer).second) continue;
    auto shapes = analysis::IslandsAt(file, isl.Layer);
    // A layer that cannot be read is passed over, and the others still get their points.
    if (!shapes.ok()) continue;
    const double z = static_cast<double>(isl.Layer) * Settings.LayerHeight;
    for (const analysis::IslandShape& sh : *shapes) {
      // The lit pixel of the shape nearest its centroid.
      double ax = sh.CX, ay = sh.CY;
      // The centroid of a ring or a crescent can lie outside the shape, where a support would
      // touch nothing. Negative means that no pixel has been found yet.
      double best = -1;
      for (const analysis::Run& r : sh.Runs) {
        if (r.X1 <= r.X0) continue;
        // X1 is one past the last lit pixel. With the centroid at 12.4 and a run from 20 up to 30,
        // the nearest pixel is 20.
        double x = static_cast<double>(core::RoundClamp(sh.CX, r.X0, r.X1 - 1));
        double d = (x - sh.CX) * (x - sh.CX) + (r.Y - sh.CY) * (r.Y - sh.CY);
        if (best < 0 || d < best) {
          best = d;
          ax = x;
          ay = r.Y;
        }
      }
      out.push_back(at(ax, ay, z));
      // With a spacing of 3 mm, an island under 9 mm² keeps its single point.
      if (sh.AreaMM2 < s * s) continue;
      const int64_t a = pixelStep(s, px), b = pixelStep(s, py);
      for (const analysis::Run& r : sh.Runs) {
        // Rows are picked by their number in the image, so runs of one shape share the same grid
        // rows, while columns start half a step into each run. With steps of 60, a run from 200
        // gets its first point at 230.
        if (r.Y % b != 0) continue;
        for (int64_t x = r.X0 + a / 2; x < r.X1; x += a) {
          out.push_back(at(static_cast<double>(x), r.Y, z));
        }
      }
    }
  }
  return out;
}

namespace {

// Why a support point was dropped, as the reason an island stays.
const char* dropText(support::DropReason why) {
  switch (why) {
    case support::NoWayDown:
      return "its support has no way down to the base and no room to stand on the model";
    case support::TooClose:
      return "it lies less than 0.3 mm above the model below, too close for a support";
    case support::TooLow:
      return "it lies too close to the base for a support";
    case support::NotOnModel:
      return "its support has no way down to the base, and supports may not stand on the model";
    case support::PastEdge:
      return "its support would stand past the edge of the printing area";
    case support::InHole:
      return "every way down for its support would stand in a drilled hole";
    case support::Removed:
      return "it lies in a region where supports were removed by hand";
  }
  return "its support point was dropped";
}

}  // namespace

// Explains the islands found by the last stored analysis. A dropped point near the island is the
// first reason looked for, then an added support near it, then a general one. Without an analysis
// or a printer the list is empty, which then does not mean that no islands exist.
std::vector<IslandLeft> Prepared::IslandsLeft(double minAreaMM2) const {
  std::vector<IslandLeft> out;
  if (!Stats || !Printer) return out;
  const double px = Printer->PxX, py = Printer->PxY, height = double(Printer->ResY);
  for (const analysis::Island& isl : Stats->Islands) {
    if (isl.AreaMM2 < minAreaMM2) continue;
    // The island's pixel box on the plate (rows flipped), widened by 1 mm.
    const float x0 = float(isl.MinX * px) - 1, x1 = float(isl.MaxX * px) + 1;
    // Flipping the rows swaps the ends: the largest image row gives the lowest plate Y.
    const float y0 = float((height - isl.MaxY) * py) - 1, y1 = float((height - isl.MinY) * py) + 1;
    const float z = float(double(isl.Layer) * Settings.LayerHeight);
    auto at = [&](Vec v) {
      return v.X >= x0 && v.X <= x1 && v.Y >= y0 && v.Y <= y1 && std::fabs(v.Z - z) < 1;
    };
    IslandLeft left;
    left.Layer = isl.Layer;
    left.At = {(x0 + x1) / 2, (y0 + y1) / 2, z};
    left.AreaMM2 = isl.AreaMM2;
    for (const Prepared* part : parts()) {
      // The first part that gives a reason settles it, and later ones are passed over.
      if (!part->Sup || !left.Why.empty()) continue;
      for (const support::Drop& d : part->Sup->Drops)
        if (at(d.P)) {
          left.Why = dropText(d.Why);
          break;
        }
      if (left.Why.empty() && std::any_of(part->Sup->Extra().begin(), part->Sup->Extra().end(), at))
        left.Why = "a support was added under it but does not hold it";
    }
    if (left.Why.empty())
      left.Why = anySupported(*this) ? "the rounds of island supports ended before it was reached"
                                     : "the print has no supports";
    out.push_back(std::move(left));
  }
  return out;
}

// Each round slices a preview, counts its islands and adds supports under them. The result is the
// count of the last look, so 0 means settled at the preview's resolution, where one pixel covers
// div by div printer pixels. With n of 0 or less nothing is sliced and the result is 0.
core::Result<int64_t> Prepared::SettleIslands(std::stop_token stop, int div, int n,
                                              core::Progress* progress) {
  // Without supports on the plate nothing can be added: look once and tell.
  if (!anySupported(*this)) n = std::min(n, 1);
  int64_t left = 0;
  for (int round = 0; round < n; round++) {
    step(StepSlice, round);
    if (progress != nullptr) progress->Done.store(0);
    auto f = PreviewFile(stop, div, progress);
    if (!f.ok()) return f.error();
    step(StepAnalyse, round);
    auto stats = analysis::Analyze(stop, *f);
    if (!stats.ok()) return stats.error();
    left = static_cast<int64_t>(stats->Islands.size());
    bool last = round == n - 1;
    // The last round does not add supports, as no further look would check them: n = 3 means up to
    // three looks and two additions.
    if (left == 0 || last) break;
    step(StepFix, round);
    // When supportIslands returns false the rounds end early, and left keeps the count of this
    // look.
    if (!supportIslands(islandPoints(*f, *stats))) break;
  }
  return left;
}

core::Result<slice::File> Prepared::PreviewFile(std::stop_token stop, int div,
                                                core::Progress* progress) const {
  if (!(Settings.LayerHeight > 0)) return core::Error("no layer height");
  if (!Printer) return core::Error("no printer");
  slicer::Raster r = Printer->Raster();
  // At least one pixel in each direction whatever the divisor.
  int64_t d = std::clamp<int64_t>(div, 1, std::max<int64_t>(std::min(r.W, r.H), 1));
  // Whole division drops the pixels left over: 1003 columns by 4 give 250. The pitch grows by the
  // same factor, so lengths in millimetres keep their scale.
  r.W = static_cast<int>(r.W / d);
  r.H = static_cast<int>(r.H / d);
  r.PxX *= static_cast<double>(d);
  r.PxY *= static_cast<double>(d);

  slicer::Options opt;
  opt.Raster = r;
  opt.LayerHeight = Settings.LayerHeight;
  // Must follow the scaling above, since the clip is made for the reduced raster.
  opt.Clip = clip(r);
  auto [ms, unclipped] = meshes();
  opt.Unclipped = unclipped;
  auto layers = slicer::Slice(stop, std::span<const mesh::Mesh* const>(ms), progress, opt);
  if (!layers.ok()) return layers.error();
  auto ls = std::make_shared<const std::vector<slicer::Layer>>(std::move(*layers));

  // Passes a copy of the pointer, because the loop below still reads the layers.
  slice::File f = plateFile(*this, r, "preview", ls);
  double seconds = 0, volume = 0;
  for (size_t k = 0; k < ls->size(); k++) {
    // Lit pixels times the area of one enlarged pixel, in mm². The layer's exposure and lift
    // follow from this area, so time and volume are estimates at preview resolution.
    double area = static_cast<double>((*ls)[k].Lit) * r.PxX * r.PxY;
    LayerParam lp = LayerParams(static_cast<int64_t>(k), Split, area, Settings);
    slice::Layer& row = f.Layers[k];
    row.ExposureTime = lp.Exposure;
    row.LiftHeight = lp.LiftHeightMM;
    row.LiftSpeed = lp.LiftSpeed;
    seconds +=
        LayerSeconds(static_cast<int64_t>(k), lp.Exposure, lp.LiftHeightMM, lp.LiftSpeed, Settings);
    volume += area * Settings.LayerHeight;
  }
  f.Summary.Software = "Quillomer preview";
  f.Summary.PrintTime = std::chrono::nanoseconds(core::RoundToInt64(seconds * 1e9));
  // The sum is in mm³, and 1000 of them make a millilitre.
  f.Summary.VolumeML = volume / 1000;
  return f;
}

}  // namespace prep
