// PNG encoding and decoding of RGBA pictures (previews of print files, report
// images, screenshots), with a bound on the pixel count so that a hostile
// header cannot make the decoder allocate without limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "slice/slice.h"

namespace slice {

// Decodes a PNG into RGBA; pictures of more than maxPixels pixels fail
// before any pixel memory is allocated.
core::Result<Image> DecodePNG(std::string_view data, int64_t maxPixels);

// Encodes an RGBA picture at the default compression.
core::Result<std::string> EncodePNG(const Image& img);

}  // namespace slice
