// The input of the structure-aware .pm7 fuzz target: a recipe of archive
// members read through libFuzzer's FuzzedDataProvider (member bodies from the
// front of the input, one tag byte per member and the few numbers a generated
// member needs from the back). Build turns a recipe into a valid ZIP archive
// written by our own zip writer, so every mutation of a body reaches the
// .pm7 reader past the container's checksums. RecipeWriter encodes recipes
// for the seed corpus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

namespace fuzz {

// What one member of a recipe is; the tag byte is the part plus kStored when
// the member is stored rather than deflated.
enum class Part : uint8_t {
  Software,      // software_info.conf, body as it is
  PrintInfo,     // print_info.json
  LayerTable,    // layers_controller.conf
  Profile,       // anycubic_photon_resins.pwsp
  Scene,         // scene.slice
  Preview,       // preview_images/preview_<k>.png, k counting previews
  LayerImage,    // layer_images/layer_<k>.pw0Img, k counting layer images
  LayerPixels,   // the same, the body's bytes tiled over the grid and PW0-encoded
  GridProfile,   // the built-in machine profile on a grid of two numbers (1..64 each)
  LayerRecords,  // layers_controller.conf made of one count and five picks per layer
  Named,         // a member named by the body up to its first zero byte
  kCount,
};
inline constexpr uint8_t kStored = 0x80;

// Members and body sizes of one recipe are bounded so each input stays fast.
inline constexpr int kMaxMembers = 64;
inline constexpr size_t kMaxBody = size_t(1) << 16;
inline constexpr int kMaxRecords = 32;

// The values a LayerRecords pick chooses from (index modulo the count).
inline constexpr double kPicks[] = {0.05,   2.5,   6,    3,   0,    30,     1.5,  -1,
                                    1e-300, 1e300, -1e9, 1e9, 4096, 3.4e38, 1e-7, 0.5};
inline constexpr uint8_t kPickCount = sizeof(kPicks) / sizeof(kPicks[0]);
// A pick of this value as a record's index repeats the previous index.
inline constexpr uint8_t kRepeatIndex = 0xFF;

// The archive of the recipe; empty when the writer refuses it.
std::string Build(FuzzedDataProvider& in);

// Encodes recipes in the layout Build reads.
class RecipeWriter {
 public:
  // A member: its tag, then its body.
  void Member(Part part, std::string_view body, bool stored = false);
  // One byte of the numbers a generated member reads after its tag.
  void Number(uint8_t v) { back_.push_back(static_cast<char>(v)); }
  std::string Bytes() const;

 private:
  std::string front_;  // bodies, in order
  std::string back_;   // tags and numbers, in the order they are read
};

}  // namespace fuzz
