/*
 * Checks the layer analysis and the voxel volume against slow per-pixel counterparts and against
 * small prints drawn by hand. A print starts as a Stack, from fromArt, randomStack or another
 * generator; makeFile encodes it into a codec in memory, and the analysis reads it from there. For
 * the same Stack, reference decodes the same encoding and works out areas, islands, holes and
 * cavities with plain flood fills. expectMatches compares a result with that reference, while
 * expectSame demands equal results from two runs, such as runs with different numbers of workers.
 * The hole linking is also tested on its own, below the level of a whole file.
 */
#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/internal.h"
#include "format/pw0/pw0.h"
#include "slice/slice.h"

namespace analysis {
namespace {

using Image = std::vector<uint8_t>;

// A layer stack built in memory; every layer is W x H grey pixels.
struct Stack {
  // Both must fit the images, each of which holds W * H bytes row by row, so pixel (x, y) is at y
  // * W + x. makeFile passes them on as the printer grid without checking.
  int W = 0, H = 0;
  std::vector<Image> layers;
  double pitchUM = 50;
  double thicknessMM = 0.05;
};

// A PW0 store in memory that can fail or request a stop when a given layer is
// read.
class TestCodec : public slice::Pw0Codec {
 public:
  explicit TestCodec(std::vector<std::string> layers) : layers_(std::move(layers)) {}
  core::Status Close() override { return core::Ok(); }
  // The failure is tested first. A stop request does not fail the read: the layer is still
  // returned, so it is up to the caller to notice the stop. Workers may call this at the same
  // time, which works because it only reads the members and request_stop may be called from any
  // thread.
  core::Result<std::string> ReadLayer(int64_t i) const override {
    if (i == failAt) return core::Error("disk on fire");
    if (i == stopAt && stop != nullptr) stop->request_stop();
    if (i < 0 || i >= static_cast<int64_t>(layers_.size()))
      return core::Error("layer out of range");
    return layers_[static_cast<size_t>(i)];
  }
  // With -1 neither trigger fires for a real layer. Tests set these fields through the pointer
  // from makeFile, and only between runs, because nothing guards them against workers that are
  // reading.
  int64_t failAt = -1;
  int64_t stopAt = -1;
  std::stop_source* stop = nullptr;

 private:
  std::vector<std::string> layers_;
};

slice::File makeFile(const Stack& s, TestCodec** codec = nullptr) {
  slice::File f;
  f.Printer.ResX = s.W;
  f.Printer.ResY = s.H;
  f.Printer.PixelX = f.Printer.PixelY = s.pitchUM;
  std::vector<std::string> enc;
  for (size_t i = 0; i < s.layers.size(); ++i) {
    f.Layers.push_back(
        {static_cast<int64_t>(i), static_cast<double>(i) * s.thicknessMM, s.thicknessMM, 2, 5, 1});
    enc.push_back(pw0::Encode(s.layers[i]));
  }
  auto c = std::make_unique<TestCodec>(std::move(enc));
  // The pointer stays valid after the file is returned, since moving the file moves the ownership
  // and not the codec. It must not be used once the file is gone.
  if (codec != nullptr) *codec = c.get();
  f.Codec = std::move(c);
  return f;
}

// Layers drawn as text, one string per layer with its rows joined by '/':
// '#' full, '+' grey, '.' unlit.
Stack fromArt(const std::vector<std::string>& art) {
  Stack s;
  for (const std::string& layer : art) {
    std::vector<std::string> rows;
    size_t a = 0;
    for (;;) {
      size_t b = layer.find('/', a);
      // For "ab/cd" the first pass takes 2 characters from 0 and the second everything from 3.
      // When no '/' is left, b is npos, which substr reads as the rest of the string.
      rows.push_back(layer.substr(a, b == std::string::npos ? b : b - a));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    s.H = static_cast<int>(rows.size());
    // The width comes from the first row, and the size of the last layer is the one that remains.
    // All rows and all layers of a drawing must therefore have the same size.
    s.W = static_cast<int>(rows[0].size());
    Image img;
    for (const auto& r : rows)
      for (char c : r) img.push_back(c == '#' ? 255 : c == '+' ? 128 : 0);
    s.layers.push_back(img);
  }
  return s;
}

// ---- The per-pixel reference ----

struct RefHole {
  std::vector<int> pixels;  // flat indices, ascending
  // Index into Reference::cavities. Holes of cavities that are not reported do not get a RefHole
  // at all.
  int64_t cavity = -1;
};

// The outer vectors of islands, islandPixels, holeCavity and holes have one entry per layer, empty
// or not. islands and islandPixels are filled together, so the same pair of indices means the same
// island in both.
struct Reference {
  std::vector<double> area;
  Box box;
  std::vector<std::vector<Island>> islands;                 // per layer
  std::vector<std::vector<std::vector<int>>> islandPixels;  // per layer, per island
  std::vector<Cavity> cavities;
  std::vector<std::vector<std::pair<int32_t, int64_t>>> holeCavity;  // per layer: hole, cavity
  std::vector<double> cavityArea;
  std::vector<std::vector<RefHole>> holes;  // per layer, reported holes only
};

// Encodes and decodes every image so that the reference sees the pixels the analysis sees.
// Comparing with the drawn images would fail, because the darkest greys come back as unlit.
std::vector<Image> decodeAll(const Stack& s) {
  std::vector<Image> out;
  for (const Image& img : s.layers) {
    Image d(img.size());
    EXPECT_TRUE(pw0::Decode(pw0::Encode(img), d).ok());
    out.push_back(d);
  }
  return out;
}

// Labels the 8-connected lit regions; returns the pixel lists in the order of
// their first pixel.
std::vector<std::vector<int>> litRegions(const Image& img, int W, int H) {
  std::vector<int> lab(img.size(), -1);
  std::vector<std::vector<int>> out;
  for (int p = 0; p < W * H; ++p) {
    if (img[p] == 0 || lab[p] >= 0) continue;
    std::vector<int> px;
    std::deque<int> q{p};
    // A pixel is labelled when it enters the queue, not when it leaves, so no pixel is queued
    // twice.
    lab[p] = static_cast<int>(out.size());
    while (!q.empty()) {
      int c = q.front();
      q.pop_front();
      px.push_back(c);
      int x = c % W, y = c / W;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
          int n = ny * W + nx;
          if (img[n] != 0 && lab[n] < 0) {
            lab[n] = lab[p];
            q.push_back(n);
          }
        }
    }
    // The flood fill visits pixels in rings around the start. Sorting makes the lists comparable
    // with those of pixelsOf.
    std::sort(px.begin(), px.end());
    out.push_back(px);
  }
  return out;
}

// -2 lit, -1 unlit and 4-connected to the image border, else the hole number
// (numbered in the order of the first pixel).
std::vector<int> holeLabels(const Image& img, int W, int H) {
  // Unlit pixels join over edges only, while lit ones in litRegions also join over corners. The
  // two rules belong together: a diagonal chain of lit pixels is one region and also a closed
  // wall. -3 marks unlit pixels not reached yet and is gone when the function returns.
  std::vector<int> lab(img.size());
  std::deque<int> q;
  for (int p = 0; p < W * H; ++p) {
    lab[p] = img[p] != 0 ? -2 : -3;
    int x = p % W, y = p / W;
    if (lab[p] == -3 && (x == 0 || y == 0 || x == W - 1 || y == H - 1)) {
      lab[p] = -1;
      q.push_back(p);
    }
  }
  // Empties the shared queue and gives the label to every unlit pixel it reaches. The caller has
  // to label and queue the starting pixels itself.
  auto flood = [&](int label) {
    while (!q.empty()) {
      int c = q.front();
      q.pop_front();
      int x = c % W, y = c / W;
      const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (auto& n : nb) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= W || n[1] >= H) continue;
        int k = n[1] * W + n[0];
        if (lab[k] == -3) {
          lab[k] = label;
          q.push_back(k);
        }
      }
    }
  };
  // Must wait until the loop above has given every pixel its starting mark, which would otherwise
  // overwrite what the fill wrote. After it, each remaining -3 lies in a hole: in ###/#.#/### the
  // middle pixel becomes hole 0.
  flood(-1);
  int next = 0;
  for (int p = 0; p < W * H; ++p)
    if (lab[p] == -3) {
      lab[p] = next;
      q.push_back(p);
      flood(next++);
    }
  return lab;
}

Reference reference(const Stack& s) {
  const int W = s.W, H = s.H, L = static_cast<int>(s.layers.size());
  // Area of one pixel in square millimetres: 50 um gives 50 * 50 / 1e6 = 0.0025.
  const double pa = s.pitchUM * s.pitchUM / 1e6;
  auto img = decodeAll(s);
  Reference r;
  r.islands.resize(L);
  r.islandPixels.resize(L);
  for (int i = 0; i < L; ++i) {
    int64_t sum = 0;
    for (int p = 0; p < W * H; ++p) {
      // The layer area is weighted by grey, so a pixel of 128 counts as 128/255 of a pixel.
      // Islands and holes below count whole pixels, whatever their grey.
      sum += img[i][p];
      if (img[i][p] == 0) continue;
      Box b{p % W, p / W, p % W + 1, p / W + 1, false};
      if (r.box.Empty) {
        r.box = b;
      } else {
        r.box.MinX = std::min(r.box.MinX, b.MinX);
        r.box.MinY = std::min(r.box.MinY, b.MinY);
        r.box.MaxX = std::max(r.box.MaxX, b.MaxX);
        r.box.MaxY = std::max(r.box.MaxY, b.MaxY);
      }
    }
    r.area.push_back(static_cast<double>(sum) / 255 * pa);
    // The first layer has no layer below it to compare with, so it never yields an island.
    if (i == 0) continue;
    for (auto& px : litRegions(img[i], W, H)) {
      // One lit pixel straight below any pixel of the region is enough. Lit pixels that are merely
      // beside or diagonal to that spot do not support it.
      bool supported = std::any_of(px.begin(), px.end(), [&](int p) { return img[i - 1][p] != 0; });
      if (supported) continue;
      Island is;
      is.Layer = i;
      is.Pixels = static_cast<int64_t>(px.size());
      is.AreaMM2 = pa * static_cast<double>(is.Pixels);
      is.MinX = is.MinY = INT32_MAX;
      double sx = 0, sy = 0;
      for (int p : px) {
        int x = p % W, y = p / W;
        is.MinX = std::min(is.MinX, x);
        is.MinY = std::min(is.MinY, y);
        is.MaxX = std::max(is.MaxX, x + 1);
        is.MaxY = std::max(is.MaxY, y + 1);
        sx += x;
        sy += y;
      }
      // The mean of the pixel indices, not of the pixel centres: columns 2 and 3 give 2.5, and a
      // single pixel in column 1 gives exactly 1.
      is.CX = sx / static_cast<double>(is.Pixels);
      is.CY = sy / static_cast<double>(is.Pixels);
      r.islands[i].push_back(is);
      r.islandPixels[i].push_back(px);
    }
  }

  // Cavities: a 3D flood fill over enclosed unlit pixels, 4-connected within a
  // layer and joined straight up and down between layers.
  std::vector<std::vector<int>> lab(L);
  for (int i = 0; i < L; ++i) lab[i] = holeLabels(img[i], W, H);
  std::vector<std::vector<int>> comp(L, std::vector<int>(W * H, -1));
  // up and down tell whether any pixel of the cavity has outside background straight above or
  // below it. index is the number in the report and stays -1 until the last loop hands it out.
  struct Comp {
    bool up = false, down = false;
    int64_t index = -1;
  };
  std::vector<Comp> comps;
  for (int i = 0; i < L; ++i)
    for (int p = 0; p < W * H; ++p) {
      if (lab[i][p] < 0 || comp[i][p] >= 0) continue;
      int id = static_cast<int>(comps.size());
      comps.push_back({});
      std::deque<std::pair<int, int>> q{{i, p}};
      comp[i][p] = id;
      while (!q.empty()) {
        auto [z, c] = q.front();
        q.pop_front();
        // Layer 0 never sets down, since the plate closes it from below. The last layer always
        // sets up. That test also has to come first in its condition, because lab[z + 1] does not
        // exist there.
        if (z > 0 && lab[z - 1][c] == -1) comps[id].down = true;
        if (z == L - 1 || lab[z + 1][c] == -1) comps[id].up = true;
        int x = c % W, y = c / W;
        std::vector<std::pair<int, int>> nb;
        if (x > 0) nb.push_back({z, c - 1});
        if (x < W - 1) nb.push_back({z, c + 1});
        if (y > 0) nb.push_back({z, c - W});
        if (y < H - 1) nb.push_back({z, c + W});
        if (z > 0) nb.push_back({z - 1, c});
        if (z < L - 1) nb.push_back({z + 1, c});
        for (auto [nz, n] : nb)
          if (lab[nz][n] >= 0 && comp[nz][n] < 0) {
            comp[nz][n] = id;
            q.push_back({nz, n});
          }
      }
    }
  // Per-layer holes in hole order, the cavity statistics, and numbering.
  std::vector<Cavity> acc(comps.size());
  std::vector<bool> seen(comps.size(), false);
  r.holeCavity.resize(L);
  r.cavityArea.assign(L, 0.0);
  r.holes.resize(L);
  struct Hole {
    std::vector<int> px;
    int c = -1;
  };
  std::vector<std::vector<Hole>> perLayer(L);
  for (int i = 0; i < L; ++i) {
    for (int p = 0; p < W * H; ++p) {
      int h = lab[i][p];
      if (h < 0) continue;
      // Holes are numbered by their first pixel and the scan runs in the same order, so a new
      // number is at most one past the end and the vector has no gaps.
      if (static_cast<int>(perLayer[i].size()) <= h) perLayer[i].resize(h + 1);
      perLayer[i][h].px.push_back(p);
      perLayer[i][h].c = comp[i][p];
    }
    for (const Hole& h : perLayer[i]) {
      Cavity& c = acc[h.c];
      if (!seen[h.c]) {
        seen[h.c] = true;
        c.FirstLayer = i;
        // Replaced at once, because the first hole has a positive area and so passes the
        // comparison below.
        c.MaxLayer = -1;
      }
      c.LastLayer = i;
      double area = static_cast<double>(h.px.size()) * pa;
      c.VolumeMM3 += s.thicknessMM * static_cast<double>(h.px.size()) * pa;
      // Strictly greater, so among holes of equal size the first one in layer and hole order
      // supplies MaxLayer, the box and the centre.
      if (area > c.MaxAreaMM2) {
        c.MaxAreaMM2 = area;
        c.MaxLayer = i;
        c.MinX = c.MinY = INT32_MAX;
        c.MaxX = c.MaxY = 0;
        double sx = 0, sy = 0;
        for (int q : h.px) {
          c.MinX = std::min(c.MinX, q % W);
          c.MinY = std::min(c.MinY, q / W);
          c.MaxX = std::max(c.MaxX, q % W + 1);
          c.MaxY = std::max(c.MaxY, q / W + 1);
          sx += q % W;
          sy += q / W;
        }
        c.CX = sx / static_cast<double>(h.px.size());
        c.CY = sy / static_cast<double>(h.px.size());
      }
    }
  }
  // A second pass is needed because acc is copied when a cavity is first met, and by then its
  // statistics must cover all layers. Cavities open below are dropped before numbering, so the
  // reported numbers have no gaps and rise in the order of layer and hole.
  for (int i = 0; i < L; ++i)
    for (const Hole& h : perLayer[i]) {
      Comp& k = comps[h.c];
      if (k.down) continue;
      if (k.index < 0) {
        k.index = static_cast<int64_t>(r.cavities.size());
        Cavity c = acc[h.c];
        c.Kind = k.up ? CavityKind::SuctionCup : CavityKind::ResinTrap;
        r.cavities.push_back(c);
      }
      // The distance from the start of the vector is the hole's number within its layer. It counts
      // the dropped holes too, so the numbers listed here can have gaps.
      r.holeCavity[i].push_back({static_cast<int32_t>(&h - perLayer[i].data()), k.index});
      r.cavityArea[i] += static_cast<double>(h.px.size()) * pa;
      r.holes[i].push_back({h.px, k.index});
    }
  return r;
}

// A random stack: solid boxes, hollow boxes cut into them (closed, open
// upwards or downwards), scattered single pixels, and grey edges.
Stack randomStack(std::mt19937& rng, int W, int H, int L) {
  Stack s;
  s.W = W;
  s.H = H;
  s.layers.assign(L, Image(static_cast<size_t>(W * H), 0));
  // Both bounds are included. The calls below need W and H of at least 4 and L of at least 3, or a
  // range would be empty. The seeded engine repeats its numbers everywhere, but the standard
  // leaves the distribution's method open, so another library may build other stacks.
  auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  auto fill = [&](int x0, int x1, int y0, int y1, int z0, int z1, uint8_t v) {
    for (int z = std::max(z0, 0); z < std::min(z1, L); ++z)
      for (int y = std::max(y0, 0); y < std::min(y1, H); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, W); ++x) s.layers[z][y * W + x] = v;
  };
  // Boxes may overlap, so a later solid can fill part of an earlier hollow, and a hollow can cut
  // into an earlier solid.
  const int solids = uni(2, 4);
  for (int k = 0; k < solids; ++k) {
    int x0 = uni(0, W - 4), y0 = uni(0, H - 4), z0 = uni(0, L - 3);
    int x1 = uni(x0 + 3, W), y1 = uni(y0 + 3, H), z1 = uni(z0 + 2, L);
    fill(x0, x1, y0, y1, z0, z1, 255);
    if (uni(0, 3) > 0 && x1 - x0 >= 3 && y1 - y0 >= 3) {
      // Leaves at least one lit pixel on each side: for x0 = 2 and x1 = 7 the hollow starts in
      // column 3 to 5 and ends before column 6 at the latest, so columns 2 and 6 stay. In height
      // there is no such margin: starting at z0 opens the hollow downwards, ending at z1 or one
      // layer above it opens it upwards.
      int hx0 = uni(x0 + 1, x1 - 2), hy0 = uni(y0 + 1, y1 - 2);
      int hx1 = uni(hx0 + 1, x1 - 1), hy1 = uni(hy0 + 1, y1 - 1);
      int hz0 = uni(z0, z1 - 1), hz1 = uni(hz0 + 1, z1 + 1);
      fill(hx0, hx1, hy0, hy1, hz0, hz1, 0);
    }
  }
  const int specks = uni(0, W * H * L / 60);
  for (int k = 0; k < specks; ++k) {
    auto& px = s.layers[uni(0, L - 1)][uni(0, W * H - 1)];
    // Flipping works both ways: a speck in empty space can become an island, one inside a solid a
    // hole of one pixel. With 18 x 12 x 34 pixels there are up to 122 of them.
    px = px ? 0 : 255;
  }
  // Lit pixels next to an unlit one get a random grey; the darkest greys
  // encode as unlit.
  for (auto& img : s.layers) {
    Image src = img;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (src[y * W + x] == 0) continue;
        bool edge = (x > 0 && !src[y * W + x - 1]) || (x < W - 1 && !src[y * W + x + 1]) ||
                    (y > 0 && !src[(y - 1) * W + x]) || (y < H - 1 && !src[(y + 1) * W + x]);
        if (edge) img[y * W + x] = static_cast<uint8_t>(uni(1, 255));
      }
  }
  return s;
}

// Layer and descending pixel count give the reported order; the rest only breaks ties. Islands of
// equal size may come in any order, so both lists are sorted by this full key before they are
// compared.
auto islandKey(const Island& a) {
  return std::make_tuple(a.Layer, -a.Pixels, a.MinY, a.MinX, a.MaxY, a.MaxX, a.CX, a.CY);
}

// A failed ASSERT leaves only this function, so the calling test carries on. The island order is
// checked on the result as delivered, before the copies are sorted.
void expectMatches(const Stats& st, const Reference& r) {
  ASSERT_EQ(st.AreaMM2.size(), r.area.size());
  for (size_t i = 0; i < r.area.size(); ++i) EXPECT_DOUBLE_EQ(st.AreaMM2[i], r.area[i]) << i;
  EXPECT_EQ(st.Box, r.box);
  std::vector<Island> want;
  for (auto& l : r.islands) want.insert(want.end(), l.begin(), l.end());
  // Layer ascending, then pixels descending.
  for (size_t k = 1; k < st.Islands.size(); ++k) {
    const Island &a = st.Islands[k - 1], &b = st.Islands[k];
    EXPECT_TRUE(a.Layer < b.Layer || (a.Layer == b.Layer && a.Pixels >= b.Pixels)) << k;
  }
  std::vector<Island> got = st.Islands;
  auto byKey = [](const Island& a, const Island& b) { return islandKey(a) < islandKey(b); };
  std::sort(got.begin(), got.end(), byKey);
  std::sort(want.begin(), want.end(), byKey);
  EXPECT_EQ(got, want);
  for (size_t i = 0; i < r.islands.size(); ++i)
    EXPECT_EQ(st.IslandsCount[i], static_cast<int32_t>(r.islands[i].size())) << i;
  ASSERT_EQ(st.Cavities.size(), r.cavities.size());
  for (size_t k = 0; k < r.cavities.size(); ++k) {
    Cavity a = st.Cavities[k], b = r.cavities[k];
    EXPECT_NEAR(a.VolumeMM3, b.VolumeMM3, 1e-9 * b.VolumeMM3) << k;
    // The volume has just been compared with a tolerance, because the two sides may add in a
    // different order. Copying it over lets the == below demand equality of all the remaining
    // fields.
    a.VolumeMM3 = b.VolumeMM3;
    EXPECT_EQ(a, b) << k;
  }
  ASSERT_EQ(st.CavityHoles.size(), r.holeCavity.size());
  for (size_t i = 0; i < r.holeCavity.size(); ++i) {
    std::vector<std::pair<int32_t, int64_t>> got;
    for (const HoleSpan& s : st.CavityHoles[i]) {
      EXPECT_TRUE(s.Step == 0 || s.Step == 1) << i;
      // Unfolds a span into pairs of hole and cavity. First 3, Count 2, Cavity 5 gives (3, 5), (4,
      // 6) with Step 1, and (3, 5), (4, 5) with Step 0.
      for (int32_t k = 0; k < s.Count; ++k) got.push_back({s.First + k, s.Cavity + k * s.Step});
    }
    EXPECT_EQ(got, r.holeCavity[i]) << "layer " << i;
  }
  ASSERT_EQ(st.CavityArea.size(), r.cavityArea.size());
  for (size_t i = 0; i < r.cavityArea.size(); ++i)
    // The reference adds hole by hole: over half a million holes its sum
    // drifts by some 1e-11 of itself.
    EXPECT_NEAR(st.CavityArea[i], r.cavityArea[i], std::max(1e-12, 1e-10 * r.cavityArea[i])) << i;
}

// X1 is exclusive: a run in row 1 from 2 to 4 at width 10 gives the pixels 12 and 13.
std::vector<int> pixelsOf(const std::vector<Run>& runs, int W) {
  std::vector<int> px;
  for (const Run& r : runs)
    for (int x = r.X0; x < r.X1; ++x) px.push_back(r.Y * W + x);
  std::sort(px.begin(), px.end());
  return px;
}

// On an error the test is marked as failed and gets empty Stats, so it goes on to its next checks.
Stats analyze(const slice::File& f, int workers) {
  auto st = Analyze({}, f, nullptr, Options{workers});
  EXPECT_TRUE(st.ok()) << (st.ok() ? "" : st.error().Message());
  return st.ok() ? *st : Stats{};
}

// The doubles are compared with == as well. The order in which workers finish must therefore not
// change the order in which values are summed.
void expectSame(const Stats& a, const Stats& b) {
  EXPECT_EQ(a.AreaMM2, b.AreaMM2);
  EXPECT_EQ(a.VolumeML, b.VolumeML);
  EXPECT_EQ(a.MaxArea, b.MaxArea);
  EXPECT_EQ(a.MaxLayer, b.MaxLayer);
  EXPECT_EQ(a.Box, b.Box);
  EXPECT_EQ(a.Islands, b.Islands);
  EXPECT_EQ(a.IslandsCount, b.IslandsCount);
  EXPECT_EQ(a.Cavities, b.Cavities);
  EXPECT_EQ(a.CavityArea, b.CavityArea);
  EXPECT_EQ(a.CavityHoles, b.CavityHoles);
}

// The sizes vary between 18 and 22 by 12 and 18 pixels and 34 and 42 layers. The single-worker run
// is held against the reference, and the runs with all and with three workers against that one.
TEST(Analysis, RandomStacksAgreeWithPerPixelReference) {
  std::mt19937 rng(7);
  int cavities = 0, cups = 0, islands = 0;
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    Stack s = randomStack(rng, 18 + trial % 5, 12 + trial % 7, 34 + trial % 9);
    slice::File f = makeFile(s);
    Reference r = reference(s);
    Stats one = analyze(f, 1);
    expectMatches(one, r);
    expectSame(one, analyze(f, 0));
    expectSame(one, analyze(f, 3));
    // cavities counts the resin traps alone here; suction cups go to cups.
    for (const Cavity& c : r.cavities) c.Kind == CavityKind::SuctionCup ? ++cups : ++cavities;
    islands += static_cast<int>(one.Islands.size());

    for (int i = 0; i < static_cast<int>(s.layers.size()); ++i) {
      auto shapes = IslandsAt(f, i);
      ASSERT_TRUE(shapes.ok());
      std::vector<std::vector<int>> got;
      for (auto& sh : *shapes) {
        got.push_back(pixelsOf(sh.Runs, s.W));
        EXPECT_EQ(static_cast<int64_t>(got.back().size()), sh.Pixels);
      }
      auto want = r.islandPixels[i];
      // The order of shapes within a layer is not part of this check, so both sides are sorted by
      // their pixels.
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want) << "layer " << i;

      auto holes = HolesAt(f, i, &one);
      ASSERT_TRUE(holes.ok());
      std::vector<std::pair<std::vector<int>, int64_t>> gotH, wantH;
      for (auto& h : *holes) gotH.push_back({pixelsOf(h.Runs, s.W), h.Cavity});
      for (auto& h : r.holes[i]) wantH.push_back({h.pixels, h.cavity});
      std::sort(gotH.begin(), gotH.end());
      std::sort(wantH.begin(), wantH.end());
      EXPECT_EQ(gotH, wantH) << "layer " << i;
    }
  }
  // The generator must exercise every kind of finding.
  EXPECT_GT(cavities, 5);
  // Together with its neighbours this guards against an empty success: if the generator stopped
  // producing one kind of finding, the comparisons above would still pass.
  EXPECT_GT(cups, 5);
  EXPECT_GT(islands, 20);
}

// A stack of single-pixel checkerboards: pixel (x, y) of layer i is lit when
// x + y + (shifted ? i : 0) is even, so every unlit pixel off the border is a
// hole: stacked into columns, or each a cavity of one layer over lit pixels.
Stack checkerStack(int W, int H, int L, bool shifted) {
  // On the 13 x 11 grid the 11 x 9 inner pixels contain 49 unlit ones. Unshifted, they form 49
  // columns that stay open at the last layer. Shifted, on 12 x 10, each layer has 40 holes with
  // lit pixels above and below, so layer i holds the cavities from 40 * i on.
  Stack s;
  s.W = W;
  s.H = H;
  for (int i = 0; i < L; ++i) {
    Image img(static_cast<size_t>(W * H));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) img[y * W + x] = (x + y + (shifted ? i : 0)) % 2 == 0 ? 255 : 0;
    s.layers.push_back(img);
  }
  return s;
}

// Prints with the most holes a layer can have, and cavities that join and
// split, agree with the reference on any number of workers, also when every
// worker ahead of the cavity pass has to wait for it; regular holes take
// one span per layer.
TEST(Analysis, HoleHeavyStacksAgreeWithPerPixelReference) {
  // Puts the middle row between two full rows and two empty ones, so what is unlit in the middle
  // can only open sideways or into a neighbouring layer. The result is 5 rows high and as wide as
  // the argument, which must have at least 2 characters.
  auto rows = [](const std::string& middle) {
    const std::string edge(middle.size(), '.');
    const std::string full = "." + std::string(middle.size() - 2, '#') + ".";
    return edge + "/" + full + "/" + middle + "/" + full + "/" + edge;
  };
  const std::string lid = rows(".#######.");
  const std::string ring = rows(".#####.#.");
  const std::string wideLid = rows(".#########.");
  // Holes of one pixel and of three pixels, joined above by a hole that
  // meets both.
  const std::string pair = rows(".#.#...#."), join = rows(".#...###.");
  const std::string joinOpen = rows(".#...#...");  // the larger hole also opens to the side
  const std::string lidOpen = rows(".#####...");   // the larger hole lies over an opening
  // A hole that begins a cavity after another one was finished joins a
  // cavity that began earlier.
  const std::string early = rows(".#.###...#."), later = rows(".#####...#.");
  // In the stack below, the hole in column 2 of the first early layer is closed by later, which
  // finishes that cavity. The second early layer starts a new one in the same column. The hole of
  // meet spans columns 2 to 6 and so joins it to the cavity in columns 6 to 8, which has been
  // running since the first early layer.
  const std::string meet = rows(".#.....###.");
  struct Case {
    const char* name;
    Stack stack;
    bool oneSpanPerLayer;
  } cases[] = {
      {"checkerboard columns", checkerStack(13, 11, 70, false), true},
      {"checkerboard shifted each layer", checkerStack(12, 10, 70, true), true},
      // More cavities than the cavity pass keeps in one block.
      {"checkerboard of half a million cavities", checkerStack(1030, 1030, 2, false), true},
      {"a larger hole joined to a smaller one above", fromArt({lid, pair, join, lid}), false},
      {"a hole open to the film joined to a closed one", fromArt({lid, pair, joinOpen, lid}),
       false},
      {"a hole open to the plate joined to a closed one", fromArt({lidOpen, pair, join, lid}),
       false},
      {"one hole split above", fromArt({lid, join, pair, pair, lid}), false},
      {"a later cavity joining an earlier one",
       fromArt({wideLid, early, later, early, meet, wideLid}), false},
      {"closed rings over open ones", fromArt({lid, ring, lid, ring, ring, lid, ring}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slice::File f = makeFile(c.stack);
    Reference r = reference(c.stack);
    Stats one = analyze(f, 1);
    expectMatches(one, r);
    for (int workers : {0, 3}) {
      expectSame(one, analyze(f, workers));
      // The last value is AheadBytes; with 0 a worker may keep nothing ahead of the cavity pass.
      // The results must not depend on it.
      auto waiting = Analyze({}, f, nullptr, Options{workers, nullptr, 0});
      ASSERT_TRUE(waiting.ok());
      expectSame(one, *waiting);
    }
    if (!c.oneSpanPerLayer) continue;
    EXPECT_FALSE(one.Cavities.empty());
    // In these stacks both the hole and the cavity numbers rise by one along a layer, so a single
    // span with Step 1 can describe the whole layer.
    for (size_t i = 0; i < one.CavityHoles.size(); ++i)
      EXPECT_EQ(one.CavityHoles[i].size(), 1u) << "layer " << i;
  }
}

// The lit runs of a W x H image, as the decoder gives them.
detail::RunLayer runLayerOf(const Image& img, int W, int H) {
  // The runs of row y are those from row[y] up to row[y + 1], so an empty row has two equal
  // entries. The row .##.# gives the runs 1 to 3 and 4 to 5, with exclusive ends.
  detail::RunLayer out;
  out.row.assign(static_cast<size_t>(H) + 1, 0);
  for (int y = 0; y < H; ++y) {
    out.row[y] = static_cast<int32_t>(out.runs.size());
    for (int x = 0; x < W;) {
      if (img[y * W + x] == 0) {
        ++x;
        continue;
      }
      int e = x;
      while (e < W && img[y * W + e] != 0) ++e;
      out.runs.push_back({y, x, e});
      x = e;
    }
  }
  // The extra entry closes the last row; without it, row[y + 1] would have no value for y = H - 1.
  out.row[H] = static_cast<int32_t>(out.runs.size());
  return out;
}

// The links of two layers' holes asked run by run: each hole run of one
// layer queries the background of the other.
detail::HoleLink linkByQueries(const detail::EmptyLayer& prev, detail::EmptyLayer cur) {
  detail::HoleLink link;
  link.holes = cur.holes;
  // Several runs of one hole can touch the same hole in the other layer. The set keeps each pair
  // once and sorted, which the comparison of the edge lists relies on.
  std::set<std::pair<int32_t, int32_t>> edges;
  for (size_t h = 0; h < prev.holeCount; ++h) {
    bool up = false;
    // Uses |= and not ||, which would stop querying at the first run that finds an opening and so
    // lose the edges of the runs after it.
    for (int32_t k = prev.shapeStart[h]; k < prev.shapeStart[h + 1]; ++k)
      up |= cur.touch(prev.shapeRun(k), [&](int32_t t) {
        edges.insert({static_cast<int32_t>(h), t});
      });
    if (up) link.prevUp.push_back(static_cast<int32_t>(h));
  }
  link.edges.assign(edges.begin(), edges.end());
  // The pairs are already known from the other direction; this pass only asks whether a hole of
  // cur lies over outside background of prev.
  for (size_t h = 0; h < cur.holeCount; ++h)
    for (int32_t k = cur.shapeStart[h]; k < cur.shapeStart[h + 1]; ++k)
      if (prev.touch(cur.shapeRun(k))) link.holes[h].down = true;
  return link;
}

// Linking the holes of neighbouring layers in one sweep over their rows, by
// a search per hole run, or by whichever is cheaper, finds what asking run
// by run finds: the same pairs, the same holes open upwards and downwards,
// on sparse and dense layers with empty rows.
TEST(Analysis, HoleLinksAgreeWithPerRunQueries) {
  std::mt19937 rng(7);
  const int W = 23, H = 17;
  int withHoles = 0;
  for (int round = 0; round < 300; ++round) {
    const int density = 30 + round % 65;  // percent of lit pixels
    Image img[2];
    for (Image& m : img) {
      m.assign(static_cast<size_t>(W * H), 0);
      for (int y = 0; y < H; ++y) {
        if (rng() % 9 == 0) continue;  // an empty row
        for (int x = 0; x < W; ++x)
          m[y * W + x] = static_cast<int>(rng() % 100) < density ? 255 : 0;
      }
    }
    detail::EmptyLayer prev, cur;
    detail::findHoles(runLayerOf(img[0], W, H), W, prev, true);
    detail::findHoles(runLayerOf(img[1], W, H), W, cur, true);
    if (prev.holeCount > 0 && cur.holeCount > 0) ++withHoles;
    const detail::HoleLink want = linkByQueries(prev, cur);
    for (detail::LinkBy by :
         {detail::LinkBy::Sweep, detail::LinkBy::Queries, detail::LinkBy::Cheaper}) {
      // Every way of linking gets its own copy, so that none of them works on a layer an earlier
      // call has altered.
      detail::EmptyLayer taken = cur;
      const detail::HoleLink got = detail::linkHoles(prev, taken, true, by);
      SCOPED_TRACE(testing::Message() << "round " << round << " way " << static_cast<int>(by));
      EXPECT_EQ(got.edges, want.edges);
      EXPECT_EQ(got.prevUp, want.prevUp);
      ASSERT_EQ(got.holes.size(), want.holes.size());
      for (size_t h = 0; h < got.holes.size(); ++h)
        EXPECT_EQ(got.holes[h].down, want.holes[h].down);
    }
  }
  // Rounds where a layer has no holes compare little, so at least 101 of the 300 must have holes
  // in both layers.
  EXPECT_GT(withHoles, 100);
}

// A second analysis after some layers changed takes over the results of
// the layers whose image and the one below are unchanged, and finds what a
// fresh analysis of the changed print finds, on any number of workers.
TEST(Analysis, AnAnalysisAfterChangedLayersEqualsAFreshOne) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const int W = 16 + trial % 4, H = 12 + trial % 3, L = 70 + trial;
    Stack before = randomStack(rng, W, H, L);
    Stack other = randomStack(rng, W, H, L);
    Stack after = before;
    std::vector<uint8_t> same(static_cast<size_t>(L), 1);
    const int changes = 1 + trial % 6;
    for (int k = 0; k < changes; ++k) {
      const int at = std::uniform_int_distribution<int>(0, L - 1)(rng);
      const int run = 1 + trial % 3;  // sometimes several layers in a row
      for (int i = at; i < std::min(L, at + run); ++i) {
        after.layers[size_t(i)] = other.layers[size_t(i)];
        // Only the replaced layers are marked. The layer above a replaced one also needs new
        // results, since its islands and links depend on what lies below, but its flag stays 1:
        // the analysis has to work that out itself.
        same[size_t(i)] = 0;
      }
    }
    const slice::File first = makeFile(before), second = makeFile(after);
    const Stats fresh = analyze(second, 1);
    // The last run makes every worker ahead of the cavity pass wait for it.
    for (auto [workers, ahead] : {std::pair<int, size_t>{1, Options{}.AheadBytes},
                                  {3, Options{}.AheadBytes},
                                  {0, Options{}.AheadBytes},
                                  {3, 0}}) {
      // A fresh one for each setting, so every round begins without earlier results. The first run
      // fills it; Same is set only after that, because it describes how the second print differs
      // from the first.
      Earlier earlier;
      Options opt{workers, &earlier, ahead};
      ASSERT_TRUE(Analyze({}, first, nullptr, opt).ok());
      earlier.Same = same;
      auto again = Analyze({}, second, nullptr, opt);
      ASSERT_TRUE(again.ok());
      expectSame(*again, fresh);
      // It left its own results: nothing changed since, nothing is redone.
      earlier.Same.assign(static_cast<size_t>(L), 1);
      auto third = Analyze({}, second, nullptr, opt);
      ASSERT_TRUE(third.ok());
      expectSame(*third, fresh);
    }
  }
  // Results of another print size are not taken over.
  Stack small = randomStack(rng, 16, 12, 40), large = randomStack(rng, 16, 12, 41);
  Earlier earlier;
  Options opt{1, &earlier};
  ASSERT_TRUE(Analyze({}, makeFile(small), nullptr, opt).ok());
  // All 41 layers are claimed to be the same, although the stored results cover 40. The analysis
  // has to see that the sizes differ and ignore the claim.
  earlier.Same.assign(41, 1);
  auto st = Analyze({}, makeFile(large), nullptr, opt);
  ASSERT_TRUE(st.ok());
  expectSame(*st, analyze(makeFile(large), 1));
}

TEST(Analysis, SummaryFieldsOfSmallPrints) {
  // Layer 1 has islands of 1, 4 and 2 pixels over an empty layer 0; layers
  // 1 and 2 share the largest area; layer 3 touches layer 2 only corner to
  // corner.
  Stack s = fromArt({"....../....../......",  //
                     "#.##.#/..##.#/......",  //
                     "#.##.#/..##.#/......",  //
                     "....../.#..../......"});
  // Layer 1 has 1 + 4 + 2 = 7 lit pixels and layer 2 the same 7, so the expected MaxLayer of 1
  // also fixes that the lower layer wins a tie.
  slice::File f = makeFile(s);
  Stats st = analyze(f, 0);
  ASSERT_EQ(st.Islands.size(), 4u);
  EXPECT_EQ(st.Islands[0].Pixels, 4);
  EXPECT_EQ(st.Islands[1].Pixels, 2);
  EXPECT_EQ(st.Islands[2].Pixels, 1);
  EXPECT_EQ(st.Islands[3].Layer, 3);  // one pixel, corner contact only
  EXPECT_EQ(st.Islands[3].MinX, 1);
  EXPECT_EQ(st.Islands[3].MinY, 1);
  EXPECT_EQ(st.Islands[3].CX, 1);
  EXPECT_EQ(st.Islands[3].CY, 1);
  EXPECT_EQ(st.IslandsCount, (std::vector<int32_t>{0, 3, 0, 1}));
  EXPECT_EQ(st.MaxLayer, 1);
  const double pa = 0.05 * 0.05;
  EXPECT_DOUBLE_EQ(st.MaxArea, 7 * pa);
  // 15 pixels of 0.0025 mm2, each 0.05 mm high, make 0.001875 mm3; dividing by 1000 turns that
  // into millilitres.
  EXPECT_NEAR(st.VolumeML, (7 + 7 + 1) * pa * 0.05 / 1000, 1e-15);
  EXPECT_EQ(st.Box, (Box{0, 0, 6, 2, false}));

  Stack empty = fromArt({"..../....", "..../...."});
  Stats e = analyze(makeFile(empty), 0);
  EXPECT_TRUE(e.Box.Empty);
  EXPECT_EQ(e.MaxArea, 0);
  EXPECT_EQ(e.MaxLayer, 0);
  EXPECT_EQ(e.VolumeML, 0);
  EXPECT_TRUE(e.Islands.empty());
  EXPECT_TRUE(e.Cavities.empty());
  // Per-layer lists keep one entry for each layer even when nothing was found.
  EXPECT_EQ(e.CavityHoles.size(), 2u);

  // No layers and no codec: this succeeds with an empty result, whereas a file that has a layer
  // but no codec is an error.
  slice::File none;
  auto n = Analyze({}, none);
  ASSERT_TRUE(n.ok());
  EXPECT_TRUE(n->AreaMM2.empty());
  EXPECT_TRUE(n->Box.Empty);
}

// The first string of each case is the layer on the plate. A cavity open downwards is not
// reported, one open upwards is a suction cup, and one closed on both sides is a resin trap. The
// plate closes a hole in the first layer, and nothing closes one in the last.
TEST(Analysis, CavityKindsFollowWhereTheyOpen) {
  const std::string ring = "...../.###./.#.#./.###./.....";
  const std::string cap = "...../.###./.###./.###./.....";
  const std::string none = "...../...../...../...../.....";
  const std::string corner = "...../.##../.#.#./..##./.....";  // meets the outside corner to corner
  struct Case {
    const char* name;
    std::vector<std::string> layers;
    std::vector<CavityKind> want;
  } cases[] = {
      {"closed box clear of plate and top",
       {none, cap, ring, ring, cap, none},
       {CavityKind::ResinTrap}},
      {"cup open towards the film", {none, cap, ring, ring, none}, {CavityKind::SuctionCup}},
      {"cup open towards the plate", {none, ring, ring, cap, none}, {}},
      {"ring on the plate closed above", {ring, ring, cap}, {CavityKind::ResinTrap}},
      {"ring on the plate open at the top", {ring, ring, none}, {CavityKind::SuctionCup}},
      {"hole in the last layer", {cap, ring}, {CavityKind::SuctionCup}},
      {"corner-only opening still encloses", {cap, corner, cap}, {CavityKind::ResinTrap}},
      {"hole in the image's first row is outside", {".#.#./.###.", ".###./.###."}, {}},
      {"hole next to an empty row is outside", {"...../.#.#./.###./...../.....", cap}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stack s = fromArt(c.layers);
    Stats st = analyze(makeFile(s), 0);
    std::vector<CavityKind> got;
    for (const Cavity& cv : st.Cavities) got.push_back(cv.Kind);
    EXPECT_EQ(got, c.want);
  }
  // Volume and layer span of the closed box: two holes of one pixel.
  Stats st = analyze(makeFile(fromArt({none, cap, ring, ring, cap, none})), 0);
  // One cavity with a pixel in layers 2 and 3, both included in the span: 2 * 0.05 * 0.0025 =
  // 0.00025 mm3.
  ASSERT_EQ(st.Cavities.size(), 1u);
  EXPECT_EQ(st.Cavities[0].FirstLayer, 2);
  EXPECT_EQ(st.Cavities[0].LastLayer, 3);
  EXPECT_NEAR(st.Cavities[0].VolumeMM3, 2 * 0.05 * 0.0025, 1e-15);
  EXPECT_EQ(st.Cavities[0].CX, 2);
  EXPECT_EQ(st.Cavities[0].CY, 2);
  EXPECT_EQ(String(CavityKind::ResinTrap), "resin trap");
  EXPECT_EQ(String(CavityKind::SuctionCup), "suction cup");
  // A value outside the enumerators gets the name of the second kind too, so String always has
  // something to return.
  EXPECT_EQ(String(static_cast<CavityKind>(7)), "suction cup");
}

// The two queries differ past the last layer: IslandsAt reports an error, HolesAt an empty list.
// Layer 0 does have a hole, so the empty answer at the end comes from the null Stats alone, which
// leaves no cavities to look up.
TEST(Analysis, LayerQueriesOutsideTheirRangeAreEmpty) {
  slice::File f = makeFile(fromArt({"###/#.#/###", "###/#.#/###"}));
  Stats st = analyze(f, 0);
  for (int64_t layer : {-1, 0}) {
    auto is = IslandsAt(f, layer);
    ASSERT_TRUE(is.ok());
    EXPECT_TRUE(is->empty());
  }
  EXPECT_FALSE(IslandsAt(f, 2).ok());
  for (int64_t layer : {-1, 2, 5}) {
    auto h = HolesAt(f, layer, &st);
    ASSERT_TRUE(h.ok());
    EXPECT_TRUE(h->empty());
  }
  auto h = HolesAt(f, 0, nullptr);
  ASSERT_TRUE(h.ok());
  EXPECT_TRUE(h->empty());
}

TEST(Analysis, CodecErrorsAndCancellationEndTheRun) {
  std::mt19937 rng(3);
  Stack s = randomStack(rng, 16, 12, 100);
  for (int workers : {1, 0}) {
    SCOPED_TRACE(workers);
    TestCodec* codec = nullptr;
    slice::File f = makeFile(s, &codec);
    codec->failAt = 40;
    auto st = Analyze({}, f, nullptr, Options{workers});
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().Message(), "layer 40: disk on fire");

    codec->failAt = -1;
    std::stop_source src;
    codec->stop = &src;
    // The stop comes from inside the read of layer 50, so it always arrives while the run is under
    // way, whatever the timing. Done must then stay below the total.
    codec->stopAt = 50;
    Progress p;
    st = Analyze(src.get_token(), f, &p, Options{workers});
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().IsCancelled());
    EXPECT_EQ(p.Total.load(), 100);
    EXPECT_LT(p.Done.load(), 100);

    // The token has already been stopped by the run before, so this checks a build that is
    // cancelled from the start.
    auto v =
        BuildVolume(src.get_token(), f, Box{0, 0, 16, 12, false}, 8, nullptr, Options{workers});
    ASSERT_FALSE(v.ok());
    EXPECT_TRUE(v.error().IsCancelled());

    // Clearing the pointer disarms the stop, although stopAt is still 50. Unlike Analyze,
    // BuildVolume passes the codec's message on without naming the layer.
    codec->stop = nullptr;
    codec->failAt = 60;
    v = BuildVolume({}, f, Box{0, 0, 16, 12, false}, 8, nullptr, Options{workers});
    ASSERT_FALSE(v.ok());
    EXPECT_EQ(v.error().Message(), "disk on fire");

    codec->failAt = -1;
    // Reuses the Progress of the cancelled run. Done must end at exactly 100, so a run may not add
    // to the count left by an earlier one.
    st = Analyze({}, f, &p, Options{workers});
    ASSERT_TRUE(st.ok());
    EXPECT_EQ(p.Done.load(), 100);
    EXPECT_EQ(p.Fraction(), 1.0);
  }
}

TEST(Analysis, FilesThatRunsCannotAddressAreRefused) {
  slice::File noStore;
  noStore.Printer = {"", 4, 4, 50, 50, 0};
  noStore.Layers.resize(1);
  EXPECT_EQ(Analyze({}, noStore).error().Message(), "no layer store");
  EXPECT_FALSE(IslandsAt(noStore, 1).ok());
  EXPECT_FALSE(BuildVolume({}, noStore, Box{0, 0, 4, 4, false}, 8).ok());

  slice::File huge = makeFile(fromArt({"#"}));
  // 2^40 pixels each way. The size has to be refused before anything is allocated for it.
  huge.Printer.ResX = huge.Printer.ResY = int64_t(1) << 40;
  auto st = Analyze({}, huge);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "printer grid 1099511627776x1099511627776 is out of range");
}

// ---- Voxel volume ----

Stack filled(int W, int H, int L, uint8_t grey = 255) {
  Stack s;
  s.W = W;
  s.H = H;
  s.layers.assign(L, Image(static_cast<size_t>(W * H), grey));
  return s;
}

TEST(Volume, GridSizeFollowsTheLongestExtent) {
  // First case: the longest side is 100 pixels of 0.05 mm, so 5 mm over 10 cells gives an edge of
  // 0.5 mm, which is 10 pixels or 10 layers. An eleventh layer starts a second slab. In the third
  // case the height of 2 mm is the longest, giving 0.2 mm or 4 pixels. In the last, 0.15 mm is
  // less than one pixel, so the cell is one pixel wide.
  struct Case {
    int W, H, L;
    double pitch;
    int cells;
    int cellX, layers, nx, ny, nz;
  } cases[] = {
      {100, 50, 10, 50, 10, 10, 10, 10, 5, 1},
      {100, 50, 11, 50, 10, 10, 10, 10, 5, 2},
      {4, 2, 40, 50, 10, 4, 4, 1, 1, 10},
      {3, 3, 2, 500, 10, 1, 3, 3, 3, 1},  // pitch above the cell edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.W * 1000 + c.L);
    Stack s = filled(c.W, c.H, c.L);
    s.pitchUM = c.pitch;
    slice::File f = makeFile(s);
    auto v = BuildVolume({}, f, Box{0, 0, c.W, c.H, false}, c.cells);
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v->CellX, c.cellX);
    EXPECT_EQ(v->CellY, c.cellX);
    EXPECT_EQ(v->Layers, c.layers);
    EXPECT_EQ(v->NX, c.nx);
    EXPECT_EQ(v->NY, c.ny);
    EXPECT_EQ(v->NZ, c.nz);
    EXPECT_EQ(v->Data.size(), static_cast<size_t>(c.nx * c.ny * c.nz));
    // The size counts whole cells: 11 layers in two slabs of 10 give 1.0 mm, although the print is
    // 0.55 mm high.
    EXPECT_NEAR(v->SizeMM[2], c.nz * c.layers * 0.05, 1e-12);
  }
}

TEST(Volume, CellsHoldTheirLitFraction) {
  // Half of the box lit: the left 50 columns of 100.
  Stack s = filled(100, 50, 11, 0);
  for (auto& img : s.layers)
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) img[y * 100 + x] = x < 50 ? 255 : x % 2 ? 255 : 0;
  slice::File f = makeFile(s);
  Progress p;
  auto v = BuildVolume({}, f, Box{0, 0, 100, 50, false}, 10, &p);
  ASSERT_TRUE(v.ok());
  ASSERT_EQ(v->CellX, 10);
  ASSERT_EQ(v->Layers, 10);
  ASSERT_EQ(v->NZ, 2);
  EXPECT_EQ(p.Done.load(), 11);
  EXPECT_EQ(v->Data[0], 255);             // full cell
  // Columns 90 to 99 have 5 of 10 lit, and 0.5 * 255 = 127.5 rounds to 128. In the top slab only
  // one of ten layers exists, so even a fully lit column set gives 25.5, rounded to 26: the
  // missing layers count as unlit.
  EXPECT_EQ(v->Data[9], 128);             // every other column lit
  EXPECT_EQ(v->Data[v->NX * v->NY], 26);  // top slab: one layer of ten

  // A default Box is empty, and an empty box gives an empty volume instead of an error.
  auto e = BuildVolume({}, f, Box{}, 384);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e->NX, 0);
  EXPECT_TRUE(e->Data.empty());
}

TEST(Volume, RandomStacksAgreeWithPerPixelCounts) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE(trial);
    Stack s = randomStack(rng, 30, 20, 40);
    slice::File f = makeFile(s);
    Stats st = analyze(f, 0);
    // A stack without a lit pixel has no box to build a volume from.
    if (st.Box.Empty) continue;
    auto one = BuildVolume({}, f, st.Box, 7, nullptr, Options{1});
    auto all = BuildVolume({}, f, st.Box, 7);
    ASSERT_TRUE(one.ok() && all.ok());
    EXPECT_EQ(one->Data, all->Data);
    const Volume& v = *one;
    auto img = decodeAll(s);
    // One counter per voxel, stored x first, then y, then slab. Positions in x and y count from
    // the volume's origin, not from the image corner. Any nonzero grey counts as fully lit.
    std::vector<int64_t> count(v.Data.size(), 0);
    for (int z = 0; z < static_cast<int>(img.size()); ++z)
      for (int y = st.Box.MinY; y < st.Box.MaxY; ++y)
        for (int x = st.Box.MinX; x < st.Box.MaxX; ++x)
          if (img[z][y * s.W + x] != 0)
            ++count[(static_cast<size_t>(z / v.Layers) * v.NY + (y - v.Y0) / v.CellY) * v.NX +
                    (x - v.X0) / v.CellX];
    // Always the full cell, also for cells that stick out over the edge of the box or the last
    // layer, so those come out darker.
    const double full = v.CellX * v.CellY * v.Layers;
    for (size_t k = 0; k < count.size(); ++k)
      EXPECT_EQ(v.Data[k], std::min<int64_t>(255, std::llround(count[k] / full * 255))) << k;
  }
}

// With no pitch and no thickness every extent is 0 mm, so no cell edge can be derived from it. The
// second call asks for 0 cells, which must be refused as well.
TEST(Volume, DegeneratePitchIsRefusedNotAllocated) {
  Stack s = filled(64, 64, 4);
  s.pitchUM = 0;
  s.thicknessMM = 0;
  slice::File f = makeFile(s);
  auto v = BuildVolume({}, f, Box{0, 0, 64, 64, false}, 2);
  EXPECT_FALSE(v.ok());
  EXPECT_FALSE(BuildVolume({}, f, Box{0, 0, 64, 64, false}, 0).ok());
}

}  // namespace
}  // namespace analysis
