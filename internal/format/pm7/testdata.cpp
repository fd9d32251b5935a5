/*
 * Makes repeatable print jobs for tests: synthetic layer images, a profile for a chosen plate
 * size, and complete jobs that can be saved as archives. A plate's seed fixes a set of simple
 * parts, which are cut at a layer's height into spans per row and written as runs of grey pixels.
 * The job builder calls an image maker for each layer in parallel and fills in fixed settings,
 * resin and previews around it. The image makers therefore have to depend on nothing but their
 * arguments.
 */
#include "format/pm7/testdata.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/file.h"
#include "core/parallel.h"
#include "format/pm7/internal.h"
#include "format/pm7/json.h"
#include "format/pw0/pw0.h"

namespace pm7::testdata {

namespace {

constexpr double kPi = 3.14159265358979323846;

// parts() casts k % 3 to this type, so the values must stay three and numbered from 0.
enum class Shape { Disc, Box, Ring };

struct Part {
  Shape shape = Shape::Disc;
  double cx = 0, cy = 0, a = 0, b = 0;  // centre and half sizes, pixels
  double from = 0, to = 1;              // share of the print height it spans
  double phase = 0;
};

// LayerImage builds this list anew for each layer, so the same plate must give the same parts.
// Adding, removing or reordering a call to unit() changes the parts that follow, and with them all
// images for that seed.
std::vector<Part> parts(const Plate& p) {
  std::mt19937 rng(p.Seed);
  // Scales a 32-bit draw by 2^32, giving a value from 0 up to but not including 1.
  auto unit = [&] { return static_cast<double>(rng()) / 4294967296.0; };
  // About twice as many columns as rows: 8 parts give 4 columns and 2 rows. The lower bound of 1
  // avoids a division by zero when there are no parts.
  int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(p.Parts * 2.0))));
  int rows = std::max(1, (p.Parts + cols - 1) / cols);
  double cw = static_cast<double>(p.W) / cols, ch = static_cast<double>(p.H) / rows;
  std::vector<Part> out;
  for (int k = 0; k < p.Parts; ++k) {
    Part q;
    q.shape = static_cast<Shape>(k % 3);
    q.cx = (k % cols + 0.5) * cw;
    q.cy = (k / cols + 0.5) * ch;
    // Half sizes stay below 0.45 of the cell, and rowSpans only shrinks them, so neighbouring
    // parts do not overlap.
    q.a = cw * (0.25 + 0.2 * unit());
    q.b = ch * (0.25 + 0.2 * unit());
    // Every fourth part starts part-way up: an island where it begins.
    q.from = k % 4 == 3 ? 0.3 : 0;
    q.to = k == 0 ? 1.0 : 0.7 + 0.3 * unit();  // the first part reaches the top
    q.phase = unit() * kPi;
    out.push_back(q);
  }
  return out;
}

struct Span {
  double x0, x1;
};

// The spans of row y (sampled at the pixel centre) covered by the parts.
void rowSpans(const std::vector<Part>& ps, double t, double y, std::vector<Span>& out) {
  out.clear();
  for (const Part& q : ps) {
    if (t < q.from || t > q.to) continue;
    // The size swings between 0.5 and 1 times the full one over the height, so successive layers
    // differ.
    double s = 0.75 + 0.25 * std::sin(2 * kPi * t + q.phase);
    double a = q.a * s, b = q.b * s;
    double dy = (y - q.cy) / b;
    // The row misses the part. This also keeps the roots below from taking a negative number.
    if (std::fabs(dy) >= 1) continue;
    // The fourth power gives a box with rounded corners: at half its height (dy = 0.5) the half
    // width is still 0.98 of a, against 0.87 for a disc.
    double hw = q.shape == Shape::Box ? a * std::pow(1 - std::pow(dy, 4), 0.25)
                                      : a * std::sqrt(1 - dy * dy);
    if (q.shape != Shape::Ring) {
      out.push_back({q.cx - hw, q.cx + hw});
      continue;
    }
    double ib = b * 0.5, ia = a * 0.5, idy = (y - q.cy) / ib;
    // Above and below the hole, which is half the outer size, a ring row is one solid span.
    if (std::fabs(idy) >= 1) {
      out.push_back({q.cx - hw, q.cx + hw});
      continue;
    }
    double ihw = ia * std::sqrt(1 - idy * idy);
    out.push_back({q.cx - hw, q.cx - ihw});
    out.push_back({q.cx + ihw, q.cx + hw});
  }
  // Merging compares a span only with the last one kept, which works only in order of x0.
  std::sort(out.begin(), out.end(), [](const Span& l, const Span& r) { return l.x0 < r.x0; });
  // Merge spans that touch or share a pixel.
  size_t m = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    // Keeps at least one whole blank pixel between spans, so no pixel gets grey from two of them.
    // After a span ending at 10.2, one starting at 12.0 is merged and one at 12.1 stays separate.
    if (m > 0 && out[i].x0 <= std::floor(out[m - 1].x1) + 2) {
      out[m - 1].x1 = std::max(out[m - 1].x1, out[i].x1);
    } else {
      out[m++] = out[i];
    }
  }
  out.resize(m);
}

uint8_t grey(double coverage) {
  return static_cast<uint8_t>(std::clamp(std::lround(coverage * 255), 0L, 255L));
}

}  // namespace

// Each row's runs must add up to exactly p.W pixels, since the image has no row marks of its own
// here; `at` tracks how many have been written. A job of one layer is cut at height 0.
std::string LayerImage(const Plate& p, int64_t i, int64_t n) {
  const std::vector<Part> ps = parts(p);
  const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
  const double w = static_cast<double>(p.W);
  pw0::Builder b;
  std::vector<Span> spans;
  for (int64_t y = 0; y < p.H; ++y) {
    rowSpans(ps, t, static_cast<double>(y) + 0.5, spans);
    int64_t at = 0;  // next pixel of the row
    for (Span s : spans) {
      s.x0 = std::max(s.x0, 0.0);
      s.x1 = std::min(s.x1, w);
      if (s.x1 <= s.x0) continue;
      auto c0 = static_cast<int64_t>(std::floor(s.x0));
      auto c1 = static_cast<int64_t>(std::floor(s.x1));
      c0 = std::max(c0, at);
      b.Add(0, c0 - at);
      // The span lies within one pixel, so its width is the coverage.
      if (c1 <= c0) {
        b.Add(grey(s.x1 - s.x0), 1);
        at = c0 + 1;
        continue;
      }
      // Edge pixels get grey by coverage. A span from 2.25 to 5.5 gives 191 at pixel 2, 255 at
      // pixels 3 and 4, and 128 at pixel 5, leaving at = 6.
      b.Add(grey(static_cast<double>(c0 + 1) - s.x0), 1);
      b.Add(255, c1 - c0 - 1);
      at = c1;
      double tail = s.x1 - static_cast<double>(c1);
      // A span clipped at the right edge has c1 equal to p.W and no tail, so nothing is written
      // past the row.
      if (tail > 0 && c1 < p.W) {
        b.Add(grey(tail), 1);
        at = c1 + 1;
      }
    }
    b.Add(0, p.W - at);
  }
  return b.Bytes();
}

std::vector<uint8_t> LayerPixels(const Plate& p, int64_t i, int64_t n) {
  std::vector<uint8_t> px(static_cast<size_t>(p.W * p.H));
  (void)pw0::Decode(LayerImage(p, i, n), px);
  return px;
}

// Only the resolution changes; the pixel pitch and all else stay as in the built-in profile, which
// must contain a machine_type.
std::string ProfileFor(int64_t w, int64_t h) {
  auto doc = json::Parse(builtinProfile());
  json::Value* mt = doc->Get("machine_type");
  mt->Fields["res_x"] = json::Integer(w);
  mt->Fields["res_y"] = json::Integer(h);
  return json::Write(*doc);
}

namespace {

// A job for a w x h plate with n layers whose images fill(i) makes on
// `workers` threads.
template <class Fill>
Job jobOf(int64_t w, int64_t h, int64_t n, int workers, Fill&& fill) {
  Job job;
  job.Printer = "Anycubic Photon Mono M7 Pro";
  if (w != 13312 || h != 5120) job.Profile = ProfileFor(w, h);
  job.Software = "Quillomer";
  job.Version = "v0.9.4";
  Settings& s = job.Settings;
  s.LayerHeight = 0.05;
  s.Exposure = 2.5;
  s.BottomExposure = 25;
  s.BottomLayers = 3;
  s.LiftHeight = 6;
  s.LiftSpeed = 2;
  s.BottomLiftHeight = 8;
  s.BottomLiftSpeed = 1.5;
  s.RetractSpeed = 4;
  s.OffTime = 0.5;
  job.Resin = {"Standard Resin", 1.1, 25, 1000, "€"};
  // Pixel area from the two pitches in µm, divided by 1e6 to give mm²: about 0.000415.
  const double pixelMM2 = 16.800029754638672 * 24.703126907348633 / 1e6;
  // Sized before the parallel loop, so each task writes its own element and the vector never
  // reallocates under another thread. fill may run on several threads at once.
  job.Layers.resize(static_cast<size_t>(n));
  (void)core::ParallelFor(n, workers, {}, [&](int64_t i) {
    Layer& l = job.Layers[static_cast<size_t>(i)];
    l.Image = fill(i);
    l.Z = static_cast<double>(i) * s.LayerHeight;
    l.Thickness = s.LayerHeight;
    l.Exposure = i < s.BottomLayers ? s.BottomExposure : s.Exposure;
    l.LiftHeight = i < s.BottomLayers ? s.BottomLiftHeight : s.LiftHeight;
    l.LiftSpeed = i < s.BottomLayers ? s.BottomLiftSpeed : s.LiftSpeed;
    auto sum = pw0::LitSum(l.Image, w * h);
    // Dividing the grey sum by 255 counts partly lit pixels by their share: 255 and 128 make about
    // 1.5 pixels. If the sum fails, the area is 0.
    l.AreaMM2 = static_cast<double>(sum.ok() ? *sum : 0) / 255 * pixelMM2;
  });
  job.PrintTime = static_cast<double>(n) * 9.5;
  job.VolumeML = 12.25;
  for (int k = 0; k < 2; ++k) {
    slice::Image img;
    img.W = 168;
    img.H = 126;
    img.Pix.resize(168 * 126 * 4);
    for (int y = 0; y < img.H; ++y) {
      for (int x = 0; x < img.W; ++x) {
        uint8_t* px = &img.Pix[static_cast<size_t>((y * img.W + x) * 4)];
        px[0] = static_cast<uint8_t>(20 + x);
        // The factor k + 1 makes the two previews differ. The cast wraps values past 255: y = 125
        // in the second one gives 277, stored as 21.
        px[1] = static_cast<uint8_t>(27 + y * (k + 1));
        px[2] = static_cast<uint8_t>(41 + (x ^ y));
        px[3] = 255;
      }
    }
    job.Previews.push_back(std::move(img));
  }
  return job;
}

}  // namespace

Job MakeJob(const Plate& p, int64_t n, int workers) {
  return jobOf(p.W, p.H, n, workers, [&](int64_t i) { return LayerImage(p, i, n); });
}

std::string CheckerImage(int64_t w, int64_t h, int64_t shift) {
  pw0::Builder b;
  for (int64_t y = 0; y < h; ++y) {
    // Neighbours in a row always differ, so runs within a row have length 1. Row 0 starts lit with
    // shift 0 and dark with shift 1.
    const bool litFirst = (y + shift) % 2 == 0;
    for (int64_t x = 0; x < w; ++x) b.Add(((x % 2 == 0) == litFirst) ? 255 : 0, 1);
  }
  return b.Bytes();
}

// With alternate set, the layer number is the shift, so each layer is the inverse of the one
// before; otherwise all layers are the same.
Job CheckerJob(int64_t w, int64_t h, int64_t n, bool alternate) {
  return jobOf(w, h, n, 0, [&](int64_t i) { return CheckerImage(w, h, alternate ? i : 0); });
}

// Commit is reached only after the whole archive was written; a failure before it returns without
// committing.
core::Status Save(const std::filesystem::path& path, const Job& job, int workers) {
  core::AtomicFile f;
  CORE_TRY(f.Open(path, ".part"));
  CORE_TRY(Write(zip::FileSink(f), job, workers));
  return f.Commit();
}

}  // namespace pm7::testdata
