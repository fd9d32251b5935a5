// The in-memory model of one opened sliced print file, whatever format it came
// from: printer grid, resin data, summary, layer table, previews and the layer
// store (Codec) that reads and decodes layer images on demand. Produced by the
// file readers and the preparation pipeline; consumed by analysis, viewer,
// advice and report.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/result.h"

namespace slice {

using core::Result;
using core::Status;

// The pixel grid of the machine.
struct Printer {
  std::string Name;   // as the file states it (may be empty)
  int64_t ResX = 0;   // pixels across (columns)
  int64_t ResY = 0;   // pixels along (rows)
  double PixelX = 0;  // pitch across, micrometres
  double PixelY = 0;  // pitch along, micrometres
  double BuildZ = 0;  // usable build height, mm (0 when unknown)

  double WidthMM() const { return PixelX * static_cast<double>(ResX) / 1000; }
  double HeightMM() const { return static_cast<double>(ResY) * PixelY / 1000; }
  double PixelAreaMM2() const { return PixelX * PixelY / 1e6; }
};

// Resin data carried by the file; any field may be zero or empty.
struct Resin {
  std::string Name;
  double Density = 0;   // g/ml
  double Price = 0;     // one bottle, in Currency
  double BottleML = 0;  // bottle volume, ml
  std::string Currency;
};

// What the file reports about the whole print.
struct Summary {
  std::string Software;
  std::chrono::nanoseconds PrintTime{0};
  double VolumeML = 0;
  double Cost = 0;
  std::string Currency;
};

// Second stage of a two-stage lift for normal layers (0, 0 when single-stage),
// as the file states it; each layer's row carries the stages it lifts.
struct Lift2 {
  double Height = 0;  // mm
  double Speed = 0;   // mm/s
};

// One row of the layer table.
struct Layer {
  int64_t Index = 0;
  double Z = 0;             // bottom face above the plate, mm
  double Thickness = 0;     // mm
  double ExposureTime = 0;  // s
  double LiftHeight = 0;    // mm; the first stage of a two-stage lift
  double LiftSpeed = 0;     // mm/s
  double Lift2Height = 0;   // mm; the second stage, 0 for a lift of one stage
  double Lift2Speed = 0;    // mm/s
};

// Typical settings read back from the layer table. The bottom layers are
// the leading run with a longer (or shorter) exposure than the layers after
// it; when every layer shares one exposure there are none, and the other
// settings come from all layers.
struct Settings {
  int64_t BottomLayers = 0;   // 0 when no layer is exposed apart
  double BottomExposure = 0;  // s; 0 without bottom layers
  double Exposure = 0;        // s
  double LayerHeight = 0;     // mm
  double LiftHeight = 0;      // mm
  double LiftSpeed = 0;       // mm/s
  int64_t Layers = 0;         // layers read; 0 for a file without any

  // The file has layers, but none is exposed as a bottom layer.
  bool NoBottomLayers() const { return Layers > 0 && BottomLayers == 0; }
};

// An RGBA image, 4 bytes per pixel, row-major.
struct Image {
  int W = 0;
  int H = 0;
  std::vector<uint8_t> Pix;
};

// Called with (y, x0, x1) for each lit span; x1 exclusive.
using RunFunc = void (*)(void* ctx, int64_t y, int64_t x0, int64_t x1);

// The layer store of a file. Every operation but Close may be called from
// several threads at once.
class Codec {
 public:
  virtual ~Codec() = default;
  virtual Status Close() = 0;
  virtual Status Decode(std::string_view enc, std::span<uint8_t> dst) const = 0;
  virtual Result<int64_t> LitSum(std::string_view enc, int64_t n) const = 0;
  virtual Result<std::string> ReadLayer(int64_t i) const = 0;
  virtual Status Runs(std::string_view enc, int64_t w, int64_t h, RunFunc fn, void* ctx) const = 0;

  // Runs with any callable.
  template <class F>
  Status ForEachRun(std::string_view enc, int64_t w, int64_t h, F&& fn) const {
    using G = std::remove_reference_t<F>;
    return Runs(
        enc, w, h,
        [](void* c, int64_t y, int64_t x0, int64_t x1) { (*static_cast<G*>(c))(y, x0, x1); },
        const_cast<void*>(static_cast<const void*>(&fn)));
  }
};

// A codec whose Decode, LitSum and Runs are the PW0 operations; stores only
// supply ReadLayer and Close.
class Pw0Codec : public Codec {
 public:
  Status Decode(std::string_view enc, std::span<uint8_t> dst) const override;
  // Final, so that whoever holds a Pw0Codec may call the PW0 operations
  // directly (the analysis reads runs and lit area in one pass), without
  // going through the virtual call per run.
  Result<int64_t> LitSum(std::string_view enc, int64_t n) const final;
  Status Runs(std::string_view enc, int64_t w, int64_t h, RunFunc fn, void* ctx) const final;
};

// A PW0 store that keeps its encoded layers in memory.
class MemCodec : public Pw0Codec {
 public:
  explicit MemCodec(std::vector<std::string> layers) : layers_(std::move(layers)) {}
  Status Close() override { return core::Ok(); }
  Result<std::string> ReadLayer(int64_t i) const override;
  const std::vector<std::string>& Layers() const { return layers_; }

 private:
  std::vector<std::string> layers_;
};

// One opened print file. It owns its codec.
struct File {
  std::string Path;
  std::string Format;
  slice::Printer Printer;
  slice::Resin Resin;
  slice::Summary Summary;
  slice::Lift2 Lift2;
  std::vector<Layer> Layers;
  std::vector<Image> Previews;
  std::unique_ptr<slice::Codec> Codec;

  // Closes the codec when one is set.
  Status Close();
  int64_t PixelCount() const { return Printer.ResX * Printer.ResY; }
  int64_t LayerCount() const { return static_cast<int64_t>(Layers.size()); }
  // Decodes layer i into dst, which must hold exactly PixelCount() bytes.
  Status DecodeLayer(int64_t i, std::span<uint8_t> dst) const;
  // Lit area of layer i in mm², grey pixels counting in proportion.
  Result<double> LayerArea(int64_t i) const;
  // Z + Thickness of the last layer; 0 without layers.
  double HeightMM() const;
  slice::Settings Settings() const;
};

// The most frequent value, rounded to three decimals, of one column of the
// layers; in a tie the value that reached the count first wins.
double Mode(const std::vector<Layer>& layers, size_t from, double Layer::*column);

// The typical settings of a layer table.
slice::Settings ReadSettings(const std::vector<Layer>& layers);

// The largest values a layer table read from a file may hold. No printer
// comes near them; beyond them a file is damaged, and sums over its layers
// (volume, height, print time) would lose all meaning.
inline constexpr double MaxZMM = 10000;
inline constexpr double MaxThicknessMM = 10;
inline constexpr double MaxExposureS = 3600;
inline constexpr double MaxLiftHeightMM = 1000;
inline constexpr double MaxLiftSpeedMMs = 1000;
// The largest pixel pitch a file may state, µm: a centimetre. Beyond it the
// plate's size and every area and volume lose their meaning.
inline constexpr double MaxPixelUM = 10000;

// Checks the values of one layer as a reader produced them: each a finite
// number from 0 to its maximum. The error names the layer and the value:
// "layer 7: lift height -1e+09 mm is outside 0 to 1000 mm".
Status CheckLayer(const Layer& l);
// The same for a second lift stage: "second lift stage: speed NaN mm/s ...".
Status CheckLift2(const slice::Lift2& l);
// The same for one stage of a lift as a file's motion settings state it:
// "retract speed -2 mm/s is outside 0 to 1000 mm/s".
Status CheckLiftStage(double heightMM, double speedMMs, double retractMMs);

}  // namespace slice
