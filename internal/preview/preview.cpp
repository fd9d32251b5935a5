/*
 * Turns meshes into shaded pixels. Render fills the background, derives right and up axes from the
 * view direction, measures all vertices along them to find one scale, then projects and shades
 * each triangle and hands it to raster. One depth buffer, starting at infinity, serves the whole
 * picture, which is why parts may come in any order.
 */
#include "preview/preview.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace preview {

using mesh::Vec;

namespace {

// floor/ceil of a picture coordinate clamped to [lo, hi] without converting
// an out-of-range float to an integer.
int clampFloor(float v, int lo, int hi) {
  float f = std::floor(v);
  // Negated so that NaN, which compares false, also ends at lo.
  if (!(f > static_cast<float>(lo))) return lo;
  if (f >= static_cast<float>(hi)) return hi;
  return static_cast<int>(f);
}

int clampCeil(float v, int lo, int hi) {
  float c = std::ceil(v);
  if (!(c > static_cast<float>(lo))) return lo;
  if (c >= static_cast<float>(hi)) return hi;
  return static_cast<int>(c);
}

}  // namespace

void raster(slice::Image& img, std::vector<float>& depth, int w, int h,
            const std::array<float, 3>& x, const std::array<float, 3>& y,
            const std::array<float, 3>& z, uint8_t r, uint8_t g, uint8_t b) {
  for (int k = 0; k < 3; k++) {
    if (!std::isfinite(x[k]) || !std::isfinite(y[k]) || !std::isfinite(z[k])) return;
  }
  // Twice the signed area, 0 when the corners lie on one line. Dividing the weights by it cancels
  // the sign, so either winding is filled.
  float d = (y[0] - y[2]) * (x[2] - x[1]) + (x[0] - x[2]) * (y[1] - y[2]);
  if (d == 0 || w <= 0 || h <= 0) return;
  float minX = std::min({x[0], x[1], x[2]}), maxX = std::max({x[0], x[1], x[2]});
  float minY = std::min({y[0], y[1], y[2]}), maxY = std::max({y[0], y[1], y[2]});
  if (maxX < 0 || maxY < 0 || minX > static_cast<float>(w) || minY > static_cast<float>(h)) return;
  int r0 = clampFloor(minY, 0, h - 1), r1 = clampCeil(maxY, 0, h - 1);
  int c0 = clampFloor(minX, 0, w - 1), c1 = clampCeil(maxX, 0, w - 1);
  for (int row = r0; row <= r1; row++) {
    float cy = static_cast<float>(row) + 0.5f;
    for (int col = c0; col <= c1; col++) {
      float cx = static_cast<float>(col) + 0.5f;
      float w0 = ((x[2] - x[1]) * (cy - y[2]) + (y[1] - y[2]) * (cx - x[2])) / d;
      float w1 = ((cy - y[2]) * (x[0] - x[2]) + (y[2] - y[0]) * (cx - x[2])) / d;
      float w2 = 1 - w0 - w1;
      // The weights are the barycentric coordinates of the pixel's centre. Zero counts as inside,
      // so an edge shared by two triangles leaves no gap.
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      float dz = z[0] * w0 + z[1] * w1 + z[2] * w2;
      size_t at = static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col);
      if (!(dz < depth[at])) continue;
      depth[at] = dz;
      // The alpha byte is not written and keeps the 255 that Render set.
      uint8_t* px = &img.Pix[at * 4];
      px[0] = r;
      px[1] = g;
      px[2] = b;
    }
  }
}

slice::Image Render(const std::vector<Part>& parts, int w, int h, RGBA bg, Vec dir) {
  slice::Image img;
  img.W = std::max(w, 0);
  img.H = std::max(h, 0);
  size_t n = static_cast<size_t>(img.W) * static_cast<size_t>(img.H);
  img.Pix.resize(n * 4);
  for (size_t i = 0; i < n; i++) {
    img.Pix[i * 4 + 0] = bg[0];
    img.Pix[i * 4 + 1] = bg[1];
    img.Pix[i * 4 + 2] = bg[2];
    img.Pix[i * 4 + 3] = 255;
  }
  if (n == 0) return img;

  Vec d = dir.Normalize();
  // This is d cross +z, whose length is the sine of the angle to the vertical. rl holds the length
  // from before the scaling, so a view within 30 degrees of straight up or down takes +x instead;
  // looking straight down, up then comes out as +y.
  Vec right{d.Y, -d.X, 0};
  float rl = right.Len();
  if (rl > 0) right = right.Scale(1 / rl);
  if (rl < 0.5f) right = {1, 0, 0};
  Vec up = right.Cross(d);

  float inf = std::numeric_limits<float>::infinity();
  float loR = inf, hiR = -inf, loU = inf, hiU = -inf;
  bool any = false;
  for (const Part& part : parts) {
    if (part.M == nullptr) continue;
    for (size_t i = 0; i < part.M->V.size(); i++) {
      Vec p = part.M->V[i];
      float a = right.Dot(p), b = up.Dot(p);
      loR = std::min(loR, a);
      hiR = std::max(hiR, a);
      loU = std::min(loU, b);
      hiU = std::max(hiU, b);
      any = true;
    }
  }
  if (!any) return img;

  float fw = static_cast<float>(img.W), fh = static_cast<float>(img.H);
  // Pixels per model unit, taken from the tighter direction. The factor 0.84 leaves 8 % free on
  // each side, and the floor of 0.001 avoids dividing by 0 when the model has no extent that way.
  float s =
      std::min(0.84f * fw / std::max(hiR - loR, 0.001f), 0.84f * fh / std::max(hiU - loU, 0.001f));
  float midR = (loR + hiR) * s / 2, midU = (loU + hiU) * s / 2;
  const Vec light = Vec{-0.4f, -0.7f, 0.6f}.Normalize();

  std::vector<float> depth(n, inf);
  for (const Part& part : parts) {
    if (part.M == nullptr) continue;
    const mesh::Mesh& m = *part.M;
    for (size_t t = 0; t < m.T.size(); t++) {
      auto [a, b, c] = m.Tri(t);
      Vec nrm = mesh::TriNormal(a, b, c);
      if (d.Dot(nrm) > 0) nrm = nrm.Scale(-1);
      // Runs from 0.35 edge-on to the light up to 1 facing it or facing away, so a channel of 200
      // ends between 70 and 200.
      float shade = std::abs(nrm.Dot(light)) * 0.65f + 0.35f;
      auto channel = [&](int k) {
        float v = static_cast<float>(part.Color[k]) * shade;
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
      };
      std::array<float, 3> xs, ys, zs;
      const Vec corners[3] = {a, b, c};
      for (int k = 0; k < 3; k++) {
        xs[k] = right.Dot(corners[k]) * s + fw / 2 - midR;
        // Rows count downwards, so the up coordinate is subtracted.
        ys[k] = midU + fh / 2 - up.Dot(corners[k]) * s;
        zs[k] = d.Dot(corners[k]);
      }
      raster(img, depth, img.W, img.H, xs, ys, zs, channel(0), channel(1), channel(2));
    }
  }
  return img;
}

}  // namespace preview
