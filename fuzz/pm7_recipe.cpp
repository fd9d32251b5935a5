/*
 * Turns fuzz input into a ZIP archive and, in the other direction, encodes recipes as such input.
 * For each member Build reads a tag and a body; the part in the tag then decides the name and
 * whether the body is replaced by a generated one. The grid set by a GridProfile member stays in
 * force for later LayerPixels members, so member order matters. RecipeWriter has to mirror Build's
 * read order, or its seeds decode into different members.
 */
#include "pm7_recipe.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/text.h"
#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "zip/zip.h"

namespace fuzz {

namespace {

// to_chars writes the shortest text that reads back as the same double, at most 24 characters, so
// the buffer cannot run out.
std::string number(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// layers_controller.conf of n records whose fields are picked from kPicks;
// layer_minheight is the sum of the thicknesses below.
std::string layerRecords(FuzzedDataProvider& in) {
  const int n = in.ConsumeIntegralInRange<int>(0, kMaxRecords);
  std::string out = "{\"count\": " + std::to_string(n) + ", \"paras\": [";
  int64_t index = -1;
  double z = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t at = in.ConsumeIntegral<uint8_t>();
    // Index bytes 0, 0xFF, 0 give the indices 0, 0, 1; a leading 0xFF gives 0, not -1.
    index = at == kRepeatIndex ? std::max<int64_t>(index, 0) : index + 1;
    auto pick = [&] { return kPicks[in.ConsumeIntegral<uint8_t>() % kPickCount]; };
    // Declarators run left to right, which fixes the order of the bytes read; calls inside the
    // concatenation below would have no fixed order.
    const double exposure = pick(), thickness = pick(), lift = pick(), speed = pick();
    out += i == 0 ? "{" : ", {";
    out += "\"layer_index\": " + std::to_string(index) +
           ", \"exposure_time\": " + number(exposure) + ", \"layer_minheight\": " + number(z) +
           ", \"layer_thickness\": " + number(thickness) + ", \"zup_height\": " + number(lift) +
           ", \"zup_speed\": " + number(speed) + "}";
    // Added after the record is written, so thicknesses 0.05 and 2.5 give the heights 0 and 0.05.
    z += thickness;
  }
  return out + "]}";
}

// The body's bytes repeated over a w x h grid, PW0-encoded.
std::string layerPixels(std::string_view body, int64_t w, int64_t h) {
  const size_t n = static_cast<size_t>(w * h);
  std::vector<uint8_t> px(n, 0);
  // An empty body leaves every pixel 0 and must not reach the modulo; bytes 1, 2, 3 over five
  // pixels give 1, 2, 3, 1, 2.
  if (!body.empty()) {
    for (size_t i = 0; i < n; ++i) px[i] = static_cast<uint8_t>(body[i % body.size()]);
  }
  return pw0::Encode(px);
}

}  // namespace

std::string Build(FuzzedDataProvider& in) {
  std::string archive;
  zip::Writer zw(zip::StringSink(archive));
  int64_t w = 16, h = 16;  // the grid of generated layer images
  int previews = 0, layers = 0;
  for (int m = 0; m < kMaxMembers && in.remaining_bytes() > 0; ++m) {
    const uint8_t tag = in.ConsumeIntegral<uint8_t>();
    const auto method = tag & kStored ? zip::Method::Store : zip::Method::Deflate;
    // Tag 0x87 is a stored LayerPixels member (part 7); numbers past the last part wrap, so 0x0B
    // is Software again.
    const auto part = static_cast<Part>((tag & ~kStored) % static_cast<uint8_t>(Part::kCount));
    // Read for every part, even one that replaces it, so a recipe must carry a body, if only an
    // empty one, for generated members too.
    std::string body = in.ConsumeRandomLengthString(kMaxBody);
    std::string name;
    switch (part) {
      case Part::Software:
        name = "software_info.conf";
        break;
      case Part::PrintInfo:
        name = "print_info.json";
        break;
      case Part::LayerTable:
        name = "layers_controller.conf";
        break;
      case Part::Profile:
        name = "anycubic_photon_resins.pwsp";
        break;
      case Part::Scene:
        name = "scene.slice";
        break;
      case Part::Preview:
        name = core::Sprintf("preview_images/preview_%d.png", previews++);
        break;
      case Part::LayerImage:
        name = core::Sprintf("layer_images/layer_%d.pw0Img", layers++);
        break;
      case Part::LayerPixels:
        // Shares its counter with LayerImage, so the two kinds never produce the same generated
        // name.
        name = core::Sprintf("layer_images/layer_%d.pw0Img", layers++);
        body = layerPixels(body, w, h);
        break;
      case Part::GridProfile:
        // Takes one byte, modulo 64 plus 1: byte 19 gives a width of 20.
        w = in.ConsumeIntegralInRange<int64_t>(1, 64);
        h = in.ConsumeIntegralInRange<int64_t>(1, 64);
        name = "anycubic_photon_resins.pwsp";
        body = pm7::testdata::ProfileFor(w, h);
        break;
      case Part::LayerRecords:
        name = "layers_controller.conf";
        body = layerRecords(in);
        break;
      case Part::Named:
      case Part::kCount: {
        // Without a zero byte the whole body becomes the name and the contents are empty.
        const size_t zero = std::min(body.find('\0'), body.size());
        name = body.substr(0, zero);
        body.erase(0, std::min(zero + 1, body.size()));
        break;
      }
    }
    if (!zw.Add(std::move(name), body, method).ok()) return {};
  }
  if (!zw.Finish().ok()) return {};
  return archive;
}

// Call this before Number for the same member, since Build reads the tag first.
void RecipeWriter::Member(Part part, std::string_view body, bool stored) {
  back_.push_back(static_cast<char>(static_cast<uint8_t>(part) | (stored ? kStored : 0)));
  // A backslash is doubled; a backslash followed by any other byte ends a body.
  for (char c : body) {
    front_.push_back(c);
    if (c == '\\') front_.push_back('\\');
  }
  // Written for an empty body too; the body a\b is encoded as a\\b\. in the input.
  front_ += "\\.";
}

std::string RecipeWriter::Bytes() const {
  // Numbers are read from the end of the input backwards.
  return front_ + std::string(back_.rbegin(), back_.rend());
}

}  // namespace fuzz
