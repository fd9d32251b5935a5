// The Anycubic .pm7 print file: a ZIP archive of JSON members, PNG previews
// and one PW0 image per layer. Open reads one into a slice::File whose layers
// are read from the archive on demand; Write turns a sliced Job into an
// archive. Used by the format registry and by the preparation pipeline.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "slice/slice.h"
#include "zip/zip.h"

namespace pm7 {

// The format name of opened files.
inline constexpr std::string_view kFormat = "Anycubic PM7 (zip/PW0)";

// Exposure and motion settings of a print (mm, mm/s, s).
struct Settings {
  double LayerHeight = 0;
  double Exposure = 0;           // normal layer
  double BottomExposure = 0;     // bottom layer
  int64_t BottomLayers = 0;      // bottom layers at the start
  int64_t TransitionLayers = 0;  // layers stepping from bottom to normal exposure
  double LiftHeight = 0;         // normal layer, first stage
  double LiftSpeed = 0;          // normal layer, first stage
  double BottomLiftHeight = 0;   // first stage
  double BottomLiftSpeed = 0;    // first stage
  double RetractSpeed = 0;       // first stage down; bottom layers without their own
  double OffTime = 0;            // rest with the light off before each exposure
  double Lift2Height = 0;        // second stage of a normal layer; 0 = single stage
  double Lift2Speed = 0;
  double Retract2Speed = 0;
  double BottomLift2Height = 0;
  double BottomLift2Speed = 0;
  double BottomRetractSpeed = 0;  // first stage down for bottom layers; 0 = RetractSpeed
  double BottomRetract2Speed = 0;

  bool TwoStage() const { return Lift2Height > 0 && Lift2Speed > 0; }
};

// Resin data carried in the file.
struct Resin {
  std::string Name;
  double Density = 0;   // g/ml
  double Price = 0;     // one bottle
  double BottleML = 0;  // ml
  std::string Currency;
};

// One sliced layer.
struct Layer {
  std::string Image;      // PW0 encoding
  double Z = 0;           // bottom of the layer, mm
  double Thickness = 0;   // mm
  double Exposure = 0;    // s
  double LiftHeight = 0;  // mm
  double LiftSpeed = 0;   // mm/s
  double AreaMM2 = 0;     // lit area
  // The image already deflated as a member (its name is replaced), when the
  // preparation got ahead on it; used only when its CRC and size match.
  std::shared_ptr<const zip::Compressed> Deflated;
};

// Everything Write needs.
struct Job {
  std::optional<std::string> Profile;  // machine profile JSON; none = built-in for Printer
  std::string Printer;
  std::string Software;
  std::string Version;
  pm7::Settings Settings;
  pm7::Resin Resin;
  std::vector<Layer> Layers;  // from the plate up
  double PrintTime = 0;       // s
  double VolumeML = 0;
  std::vector<slice::Image> Previews;
};

// Opens a .pm7 file. Layer images stay in the archive and are read on demand
// by the file's codec, from any number of threads.
core::Result<slice::File> Open(const std::filesystem::path& path);

// Writes the archive of a job into the sink. Layers are deflated on `workers`
// threads (0: one per core) and stored in layer order; the bytes do not
// depend on the number of workers. On failure the sink holds a partial
// archive that the caller discards.
core::Status Write(const zip::Sink& sink, const Job& job, int workers = 0);

// The most layers an archive with this many previews can hold (the ZIP
// member limit less the previews and the five other members).
size_t MaxLayers(size_t previews);

// The built-in machine profile for "Anycubic Photon Mono M7" and
// "Anycubic Photon Mono M7 Pro" (exact names); none for other printers.
std::optional<std::string> Template(std::string_view printer);

// The price of a kilogram of resin; 0 without a positive bottle size and density.
double CostPerKG(const Resin& r);

}  // namespace pm7
