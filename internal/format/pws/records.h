// The fixed-layout records of a Photon Workshop file and their decoding from
// little-endian bytes. Internal to the reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "format/pws/source.h"
#include "slice/slice.h"

namespace pws {

inline constexpr uint64_t kFileHeaderSize = 84;
inline constexpr uint64_t kSectionNameSize = 12;
inline constexpr uint64_t kSectionDataOffset = 16;  // name + 4 bytes
inline constexpr int kSectionSlots = 16;
inline constexpr uint64_t kHeaderSize = 72;
inline constexpr uint64_t kMachineSize = 132;
inline constexpr uint64_t kLayerDefSize = 32;
inline constexpr uint32_t kMaxPreviewSide = 4096;
inline constexpr uint64_t kExtraSize = 56;

// The data of the HEADER section.
struct Header {
  float PixelSize = 0;  // µm
  float LayerHeight = 0;
  float Exposure = 0;
  float OffTime = 0;
  float BottomExposure = 0;
  float BottomLayers = 0;
  float LiftHeight = 0;
  float LiftSpeed = 0;  // mm/s
  float RetractSpeed = 0;
  float VolumeML = 0;
  uint32_t AntiAliasing = 0;
  uint32_t ResX = 0;
  uint32_t ResY = 0;
  float WeightG = 0;
  float Price = 0;
  uint32_t Currency = 0;  // character code of the currency symbol
  uint32_t PerLayer = 0;
  uint32_t PrintTime = 0;  // s
};

// The data of the MACHINE section.
struct Machine {
  std::string Name;
  std::string ImageFormat;
  float DisplayW = 0;  // mm
  float DisplayH = 0;  // mm
  float MachineZ = 0;  // mm
};

// One record of the LAYERDEF section.
struct LayerDef {
  uint32_t Address = 0;  // file offset of the PW0 image
  uint32_t Length = 0;   // its byte length
  float LiftH = 0;       // mm
  float LiftSpeed = 0;   // mm/s, as the header's
  float Exposure = 0;    // s
  float Thickness = 0;   // mm
  uint32_t NonZero = 0;
};

// One group of the EXTRA section: the lift of the bottom or of the normal
// layers in up to two stages. Count says how many stages the slicer meant,
// but files also say 2 with a second stage of 0 mm.
struct LiftStages {
  uint32_t Count = 0;
  float Height1 = 0;   // mm
  float Speed1 = 0;    // mm/s up
  float Retract1 = 0;  // mm/s down
  float Height2 = 0;
  float Speed2 = 0;
  float Retract2 = 0;

  // Whether the second stage moves: counted, with a height and a speed.
  bool TwoStages() const {
    return Count >= 2 && Height1 > 0 && Speed1 > 0 && Height2 > 0 && Speed2 > 0;
  }
};

// The data of the EXTRA section of version 516 files, 56 bytes:
//   bottom layers: count u32 | height 1 f32 | speed 1 | retract 1 |
//                  height 2 | speed 2 | retract 2
//   normal layers: the same seven values.
struct Extra {
  LiftStages Bottom, Normal;
};

// Reads a record of `size` bytes at an absolute offset and decodes it.
core::Result<Header> ReadHeader(const Source& src, uint64_t offset);
core::Result<Machine> ReadMachine(const Source& src, uint64_t offset);
core::Result<std::vector<LayerDef>> ReadLayerDefs(const Source& src, uint64_t offset,
                                                  uint32_t count);
core::Result<slice::Image> ReadPreview(const Source& src, uint64_t offset);
// EXTRA at its data offset; none when the section states fewer bytes than
// both groups take, or the file ends before them.
std::optional<Extra> ReadExtra(const Source& src, uint64_t offset);

// The bytes up to the first zero byte, or all of them.
std::string Cstr(std::string_view b);
// Rounded half away from zero to three decimals.
double Round3(double x);
// The UTF-8 text of one character code; empty for 0, U+FFFD for a code that
// is no character.
std::string Currency(uint32_t code);
// RGB565 to 8-bit channels, each channel's top bits repeated into its low bits.
void Rgb565(uint16_t v, uint8_t& r, uint8_t& g, uint8_t& b);

}  // namespace pws
