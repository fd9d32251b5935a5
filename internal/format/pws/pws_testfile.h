// A writer of the Photon Workshop binary layout, for tests only: it builds
// small, fully controlled files (sections in any order, duplicates, bogus
// table entries, overridden layer records) so the reader and the components
// above it can be tested on files made by our own code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"

namespace pws {

// A layer record. As in the files printers' slicers write, the layer's lift
// speed is in mm/s and, unless set, the header's.
struct TestLayer {
  std::string Image;  // PW0 bytes
  float LiftHeightMM = 6;
  std::optional<float> LiftSpeedMMPerS;  // the header's LiftSpeedMMPerS when unset
  float ExposureS = 2.5f;
  float ThicknessMM = 0.05f;
  uint32_t NonZero = 0;
  std::optional<uint32_t> Address;  // replaces the real offset in the record
  std::optional<uint32_t> Length;   // replaces the real length in the record
};

// One group of the EXTRA section: the lift of bottom or of normal layers in
// up to two stages.
struct TestLiftStages {
  uint32_t Count = 2;
  float Height1MM = 0, Speed1MMPerS = 0, Retract1MMPerS = 0;
  float Height2MM = 0, Speed2MMPerS = 0, Retract2MMPerS = 0;
};

struct TestFile {
  uint32_t Version = 516;

  // HEADER
  float PixelSizeUM = 50;
  float LayerHeightMM = 0.05f;
  float ExposureS = 2.5f;
  float OffTimeS = 0.5f;
  float BottomExposureS = 30;
  float BottomLayers = 4;
  float LiftHeightMM = 6;
  float LiftSpeedMMPerS = 3;
  float RetractSpeedMMPerS = 3;
  float VolumeML = 0;
  uint32_t AntiAliasing = 1;
  uint32_t ResX = 16;
  uint32_t ResY = 8;
  float WeightG = 0;
  float Price = 0;
  uint32_t Currency = 0;
  uint32_t PerLayer = 0;
  uint32_t PrintTimeS = 0;

  // MACHINE
  std::string MachineName = "Test printer";
  std::string ImageFormat = "pw0Img";
  float DisplayWMM = 0;
  float DisplayHMM = 0;
  float MachineZMM = 0;

  // PREVIEW: W × H RGB565 values, padded with zeros to W × H (up to 2^24).
  uint32_t PreviewW = 4;
  uint32_t PreviewH = 2;
  std::vector<uint16_t> PreviewRGB565;

  std::vector<TestLayer> Layers;
  std::optional<uint32_t> LayerCount;  // replaces the real count

  // EXTRA: with either group set, the 56 bytes of both groups (an unset one
  // all zeros); else 24 zero bytes. ExtraData replaces the data outright.
  std::optional<TestLiftStages> ExtraBottom, ExtraNormal;
  std::optional<std::string> ExtraData;

  // Standard sections written, in table and file order.
  std::vector<std::string> Order = {"HEADER", "PREVIEW", "LAYERDEF", "EXTRA", "MACHINE"};
  // Raw sections (name, data) written after the standard ones.
  std::vector<std::pair<std::string, std::string>> ExtraSections;
  // Table entries placed before the real section addresses.
  std::vector<uint32_t> LeadingAddresses;
};

// The file's bytes; layer images follow the sections in layer order.
std::string BuildTestFile(const TestFile& f);

// The data of a HEADER section for these fields (for ExtraSections).
std::string TestHeaderData(const TestFile& f);

core::Status WriteTestFile(const std::filesystem::path& path, const TestFile& f);

}  // namespace pws
