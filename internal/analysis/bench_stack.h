// The generated full-size print shared by the analysis benchmarks: 13312 x
// 5120 pixels, 2000 layers with a hollow box (resin trap), a cup open towards
// the film (suction cup), a field of pillars that start in mid-air (islands)
// and anti-aliased edges. Layers are encoded row by row straight into PW0, so
// no full image is ever built.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__unix__)
#include <sys/resource.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fstream>

#include "core/parallel.h"
#include "format/pw0/pw0.h"

namespace benchstack {

constexpr int W = 13312, H = 5120, L = 2000;
constexpr double PitchUM = 17.2, LayerMM = 0.05;

// Peak resident memory in MiB (0 where it cannot be asked).
inline double peakMiB() {
#if defined(__unix__)
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024;
#else
  return 0;
#endif
}

// The resident high-water mark in MiB since the last resetPeak (Linux); 0
// where it cannot be asked.
inline double peakSinceResetMiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// Returns freed memory to the system first, so that a measure is not charged
// with what ran before it, then restarts the high-water mark.
inline void resetPeak() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

struct Span {
  int x0, x1;
};

// Lit spans of row y on layer z, ascending and disjoint.
inline void rowSpans(int z, int y, std::vector<Span>& out) {
  out.clear();
  // First object: a box with a sealed hollow inside from layer 200 to 1499.
  if (y >= 800 && y < 4200) {
    bool hollow = z >= 200 && z < 1500 && y >= 1600 && y < 3400;
    if (hollow) {
      out.push_back({800, 2000});
      out.push_back({3800, 5000});
    } else {
      out.push_back({800, 5000});
    }
  }
  // Second object: a cylinder up to layer 1799, hollow from layer 1000 and open at
  // its top: a suction cup.
  const int cx = 7800, cy = 2500;
  if (z < 1800) {
    int dy = y - cy;
    if (std::abs(dy) < 1400) {
      int half = static_cast<int>(std::sqrt(1400.0 * 1400 - double(dy) * dy));
      int inner = 0;
      if (z >= 1000 && std::abs(dy) < 700)
        inner = static_cast<int>(std::sqrt(700.0 * 700 - double(dy) * dy));
      if (inner > 0) {
        out.push_back({cx - half, cx - inner});
        out.push_back({cx + inner, cx + half});
      } else {
        out.push_back({cx - half, cx + half});
      }
    }
  }
  // Third object: pillars of 60 x 60 pixels, one starting in mid-air every 50
  // layers.
  for (int k = 0; k < 40; ++k) {
    int px = 9800 + (k % 8) * 400, py = 600 + (k / 8) * 900;
    if (z >= 50 * k && y >= py && y < py + 60) out.push_back({px, px + 60});
  }
  std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
}

inline std::string encodeLayer(int z) {
  pw0::Builder b;
  std::vector<Span> spans;
  const uint8_t edge = static_cast<uint8_t>(40 + (z * 37) % 200);
  for (int y = 0; y < H; ++y) {
    rowSpans(z, y, spans);
    int x = 0;
    for (const Span& s : spans) {
      b.Add(0, s.x0 - x);
      b.Add(edge, 1);
      b.Add(255, s.x1 - s.x0 - 2);
      b.Add(static_cast<uint8_t>(255 - edge), 1);
      x = s.x1;
    }
    b.Add(0, W - x);
  }
  return b.Bytes();
}

// Every layer, encoded on all cores.
inline std::vector<std::string> encodeAll() {
  std::vector<std::string> layers(L);
  core::Status st = core::ParallelFor(L, 0, {}, [&](int64_t i) {
    layers[static_cast<size_t>(i)] = encodeLayer(static_cast<int>(i));
  });
  (void)st;
  return layers;
}

}  // namespace benchstack
