/*
 * Gives the layer stores their PW0 operations and the opened file its checked access to layers,
 * and derives typical settings from the layer table. A layer travels from ReadLayer as encoded
 * bytes to Decode or LitSum, both called through the file's codec.
 */
#include "slice/slice.h"

#include <cmath>
#include <unordered_map>

#include "core/text.h"
#include "format/pw0/pw0.h"

namespace slice {

Status Pw0Codec::Decode(std::string_view enc, std::span<uint8_t> dst) const {
  return pw0::Decode(enc, dst);
}

Result<int64_t> Pw0Codec::LitSum(std::string_view enc, int64_t n) const {
  return pw0::LitSum(enc, n);
}

Status Pw0Codec::Runs(std::string_view enc, int64_t w, int64_t h, RunFunc fn, void* ctx) const {
  // Packs the plain function and its context into the callable that pw0::Runs takes.
  return pw0::Runs(enc, w, h, [&](int64_t y, int64_t x0, int64_t x1) { fn(ctx, y, x0, x1); });
}

Result<std::string> MemCodec::ReadLayer(int64_t i) const {
  if (i < 0 || i >= static_cast<int64_t>(layers_.size())) {
    return core::Error(core::Sprintf("layer %lld out of range [0,%zu)", static_cast<long long>(i),
                                     layers_.size()));
  }
  return layers_[static_cast<size_t>(i)];
}

Status File::Close() {
  // A file without a codec has nothing to close, which counts as success.
  if (!Codec) return core::Ok();
  return Codec->Close();
}

Status File::DecodeLayer(int64_t i, std::span<uint8_t> dst) const {
  if (i < 0 || i >= LayerCount()) {
    return core::Error(core::Sprintf("layer %lld out of range [0,%lld)", static_cast<long long>(i),
                                     static_cast<long long>(LayerCount())));
  }
  // Checked before the layer is read, so a wrong buffer costs no I/O.
  if (static_cast<int64_t>(dst.size()) != PixelCount()) {
    return core::Error(core::Sprintf("layer buffer is %zu bytes, want %lld", dst.size(),
                                     static_cast<long long>(PixelCount())));
  }
  if (!Codec) return core::Error("file has no layer store");
  auto enc = Codec->ReadLayer(i);
  if (!enc.ok()) return enc.error();
  return Codec->Decode(*enc, dst);
}

Result<double> File::LayerArea(int64_t i) const {
  if (!Codec) return core::Error("file has no layer store");
  auto enc = Codec->ReadLayer(i);
  if (!enc.ok()) return enc.error();
  auto sum = Codec->LitSum(*enc, PixelCount());
  if (!sum.ok()) return sum.error();
  // The sum adds grey values, so 255 makes one full pixel: 30 pixels of 17 sum to 510, the area of
  // two.
  return static_cast<double>(*sum) / 255 * Printer.PixelAreaMM2();
}

double File::HeightMM() const {
  if (Layers.empty()) return 0;
  // Z is the layer's bottom face, so its thickness is added.
  return Layers.back().Z + Layers.back().Thickness;
}

double Mode(const std::vector<Layer>& layers, size_t from, double Layer::*column) {
  // Hashed by value: a NaN read from a damaged file counts on its own instead
  // of breaking the ordering an ordered map would need.
  std::unordered_map<double, int> counts;
  double best = 0;
  int bestCount = 0;
  for (size_t i = from; i < layers.size(); ++i) {
    // Near values fall together: 0.0499 becomes 49.9, rounds to 50 and counts as 0.05.
    double v = std::round(layers[i].*column * 1000) / 1000;
    int c = ++counts[v];
    // Strictly greater, so a later tie changes nothing: 1, 2, 2, 1 gives 2.
    if (c > bestCount) {
      bestCount = c;
      best = v;
    }
  }
  return best;
}

slice::Settings ReadSettings(const std::vector<Layer>& layers) {
  slice::Settings s;
  s.Layers = static_cast<int64_t>(layers.size());
  if (layers.empty()) return s;
  // Length of the leading run: exposures 25, 25, 25, 2, 2, 2.5 stop it at 3, and the modes below
  // then skip those three layers.
  size_t bottom = 0;
  while (bottom < layers.size() && layers[bottom].ExposureTime == layers[0].ExposureTime) ++bottom;
  // One exposure on every layer: nothing tells bottom layers apart, and the
  // layers themselves are the normal ones.
  if (bottom == layers.size()) bottom = 0;
  s.BottomLayers = static_cast<int64_t>(bottom);
  if (bottom > 0) s.BottomExposure = layers[0].ExposureTime;
  s.Exposure = Mode(layers, bottom, &Layer::ExposureTime);
  s.LayerHeight = Mode(layers, bottom, &Layer::Thickness);
  s.LiftHeight = Mode(layers, bottom, &Layer::LiftHeight);
  s.LiftSpeed = Mode(layers, bottom, &Layer::LiftSpeed);
  return s;
}

slice::Settings File::Settings() const { return ReadSettings(Layers); }

}  // namespace slice
