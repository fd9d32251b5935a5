/*
 * Prepares an opened print file for the screen: it turns decoded layers into small RGBA images and
 * derives the plot series and the filtered island and cavity lists from the analysis. A layer
 * passes through two stages: decode fills a shared slot on a background task, then upload moves
 * the image out of the slot and into a texture. The slot has no lock, so upload may run only when
 * no decode is writing, that is, after done has been called. Lists and series are rebuilt whole at
 * each update.
 */
#include "ui/document.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "ui/theme.h"

namespace ui {
namespace {

// Layers larger than this are refused instead of allocated (1 GiB).
constexpr int64_t kMaxLayerPixels = int64_t(1) << 30;

// Tints the cells touched by a run given in printer pixels, x1 exclusive. With Step 4, a run from
// 5 to 9 covers cells 1 and 2, since (9 - 1) / 4 = 2. An empty run has to be refused first: 5 to 5
// would otherwise still tint cell 1. Alpha is left as it is.
void paintRun(layerImage& img, int64_t y, int64_t x0, int64_t x1, const ImVec4& c) {
  const int64_t k = img.Step;
  const int64_t row = y / k;
  if (row < 0 || row >= img.H || x1 <= x0) return;
  const int64_t c0 = std::max<int64_t>(0, x0 / k), c1 = std::min<int64_t>(img.W - 1, (x1 - 1) / k);
  for (int64_t cx = c0; cx <= c1; cx++) {
    uint8_t* p = img.Pix.data() + (row * img.W + cx) * 4;
    p[0] = uint8_t(c.x * 255);
    p[1] = uint8_t(c.y * 255);
    p[2] = uint8_t(c.z * 255);
  }
}

core::Status decodeInto(const slice::File& f, int n, const analysis::Stats* st, bool islands,
                        bool cavities, std::vector<uint8_t>& grey, layerImage& img) {
  const int64_t w = f.Printer.ResX, h = f.Printer.ResY;
  // Dividing the limit by h avoids computing w * h before it is known to fit.
  if (w <= 0 || h <= 0 || w > kMaxLayerPixels / h)
    return core::Error(core::Sprintf("layer image of %lld x %lld pixels cannot be shown",
                                     (long long)w, (long long)h));
  grey.resize(size_t(w * h));
  CORE_TRY(f.DecodeLayer(n, grey));
  img = reduceLayer(grey, w, h, n);
  // Layers beyond the statistics get no overlay, and a zero count spares the search for island
  // shapes.
  if (st && islands && size_t(n) < st->IslandsCount.size() && st->IslandsCount[size_t(n)] > 0) {
    auto shapes = analysis::IslandsAt(f, n);
    if (!shapes.ok()) return shapes.error();
    for (const auto& s : *shapes)
      for (const auto& r : s.Runs) paintRun(img, r.Y, r.X0, r.X1, colIsland);
  }
  // Painted after the islands, so the cavity colour wins in a cell that both touch.
  if (st && cavities && size_t(n) < st->CavityHoles.size() && !st->CavityHoles[size_t(n)].empty()) {
    auto holes = analysis::HolesAt(f, n, st);
    if (!holes.ok()) return holes.error();
    for (const auto& s : *holes)
      for (const auto& r : s.Runs) paintRun(img, r.Y, r.X0, r.X1, colWarn);
  }
  return core::Ok();
}

}  // namespace

// What a decode task writes: the full-resolution grey buffer (kept between
// decodes) and the reduced image. Only one decode of a viewer runs at a time.
struct decodeSlot {
  // Used by the decode task alone; only img is handed on to upload.
  std::vector<uint8_t> grey;
  layerImage img;
};

void plotData::setLayers(const slice::File& f) {
  exposure.clear();
  lift.clear();
  for (const slice::Layer& l : f.Layers) {
    exposure.push_back(float(l.ExposureTime));
    lift.push_back(float(l.LiftHeight));
  }
}

void plotData::setStats(const analysis::Stats& s) {
  area.assign(s.AreaMM2.begin(), s.AreaMM2.end());
  // An empty series means that there is no cavity area to plot, so old values must go even when
  // nothing replaces them.
  cavity.clear();
  if (std::any_of(s.CavityArea.begin(), s.CavityArea.end(), [](double a) { return a > 0; }))
    cavity.assign(s.CavityArea.begin(), s.CavityArea.end());
}

void issueView::update(const analysis::Stats& s) {
  all = s.Islands;
  selected = -1;
  refilter();
}

// Filters by area but sorts by pixel count; the stable sort leaves equal islands in their original
// order. The selection is an index into shown and would point at another island after a rebuild,
// so it is dropped.
void issueView::refilter() {
  shown.clear();
  for (const analysis::Island& i : all)
    if (i.AreaMM2 >= minArea) shown.push_back(i);
  if (byArea)
    std::stable_sort(
        shown.begin(), shown.end(),
        [](const analysis::Island& a, const analysis::Island& b) { return a.Pixels > b.Pixels; });
  selected = -1;
}

void cavityView::update(const analysis::Stats& s) {
  all = s.Cavities;
  refilter();
}

// Stores positions in all rather than copies, so shown has to be rebuilt whenever all changes.
void cavityView::refilter() {
  shown.clear();
  for (size_t i = 0; i < all.size(); i++)
    if (all[i].VolumeMM3 >= minVol) shown.push_back(int(i));
  std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
    return all[size_t(a)].VolumeMM3 > all[size_t(b)].VolumeMM3;
  });
  selected = -1;
}

layerImage reduceLayer(const std::vector<uint8_t>& grey, int64_t w, int64_t h, int layer) {
  layerImage img;
  img.layer = layer;
  // The result keeps its layer number but has no pixels; upload then marks the layer as shown and
  // leaves the texture alone.
  if (w <= 0 || h <= 0 || grey.size() < size_t(w * h)) return img;
  const int64_t longest = std::max(w, h);
  // Rounds up so that the longer side fits: 5000 × 3000 pixels give k = 3 and an image of 1667 ×
  // 1000 cells.
  const int64_t k = std::max<int64_t>(1, (longest + kLayerTexMax - 1) / kLayerTexMax);
  img.Step = int(k);
  img.W = int((w + k - 1) / k);
  img.H = int((h + k - 1) / k);
  std::vector<uint8_t> cell(size_t(img.W) * size_t(img.H), 0);
  for (int64_t y = 0; y < h; y++) {
    const uint8_t* src = grey.data() + y * w;
    uint8_t* dst = cell.data() + (y / k) * img.W;
    // Takes the brightest pixel of a cell, not the mean, so that a single lit pixel stays visible.
    for (int64_t x = 0; x < w; x++) dst[x / k] = std::max(dst[x / k], src[x]);
  }
  // Unlit cells in the canvas colour, lit ones towards a light grey.
  const float bg[3] = {colCanvas.x, colCanvas.y, colCanvas.z};
  const float fg[3] = {0.86f, 0.88f, 0.92f};
  img.Pix.resize(cell.size() * 4);
  for (size_t i = 0; i < cell.size(); i++) {
    const float t = float(cell[i]) / 255.0f;
    for (int c = 0; c < 3; c++)
      img.Pix[i * 4 + size_t(c)] = uint8_t(std::lround((bg[c] + (fg[c] - bg[c]) * t) * 255));
    img.Pix[i * 4 + 3] = 255;
  }
  return img;
}

layerViewer::layerViewer(std::shared_ptr<const slice::File> file,
                         std::shared_ptr<taskGroup> readers, std::shared_ptr<taskGroup> appTasks)
    : f(std::move(file)),
      wg(std::move(readers)),
      appTasks_(std::move(appTasks)),
      slot_(std::make_shared<decodeSlot>()) {}

// The task captures the file, the statistics of this moment and the slot by value, and never the
// viewer itself. Statistics published later do not reach a decode already started. done runs on
// the background task, after the slot has been written, and is called on failure too.
void layerViewer::decode(int n, bool islands, bool cavities,
                         std::function<void(core::Status)> done) {
  decodes++;
  auto file = f;
  auto st = stats.load();
  spawn(holdAll({wg, appTasks_}), [file, st, n, islands, cavities, done, slot = slot_] {
    layerImage img;
    core::Status s = decodeInto(*file, n, st.get(), islands, cavities, slot->grey, img);
    // A failed decode or overlay leaves the slot's image untouched, so no half-finished layer can
    // be shown.
    if (s.ok()) slot->img = std::move(img);
    done(s);
  });
}

void layerViewer::upload(bool gl) {
  if (slot_->img.layer < 0) return;
  front_ = std::move(slot_->img);
  // Moving leaves the old layer number behind; the reset to -1 makes a second upload without a new
  // decode return early.
  slot_->img = layerImage{};
  shown = front_.layer;
  if (!gl || front_.W <= 0) return;
  if (!tex_) {
    GLuint t = 0;
    glGenTextures(1, &t);
    tex_ = t;
  }
  glBindTexture(GL_TEXTURE_2D, tex_);
  // The default minifying filter expects mipmaps, and only level 0 is supplied.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, front_.W, front_.H, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               front_.Pix.data());
}

void layerViewer::wait() { wg->wait(); }

// Needs the OpenGL context to be current. Zeroing the name makes a repeated call do nothing and
// lets a later upload create a new texture.
void layerViewer::release() {
  if (tex_) {
    GLuint t = tex_;
    glDeleteTextures(1, &t);
    tex_ = 0;
  }
}

void view3D::setVolume(analysis::Volume v) {
  vol = std::make_shared<const analysis::Volume>(std::move(v));
  dirty = true;
}

std::string fmtDuration(std::chrono::nanoseconds d) {
  if (d.count() <= 0) return "-";
  const double minutes = std::chrono::duration<double, std::ratio<60>>(d).count();
  // Rounds before splitting into hours and minutes, so 59.6 minutes become "1h 00m" and not "0h
  // 60m"; 20 seconds give "0h 00m".
  const int64_t m = core::RoundToInt64(minutes);
  return core::Sprintf("%lldh %02lldm", (long long)(m / 60), (long long)(m % 60));
}

}  // namespace ui
