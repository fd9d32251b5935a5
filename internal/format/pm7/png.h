// PNG encoding and decoding of the .pm7 preview pictures (RGBA, 8 bits per
// channel), with a bound on the pixel count so that a hostile header cannot
// make the decoder allocate without limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "slice/slice.h"

namespace pm7 {

// Decodes a PNG into RGBA; pictures of more than maxPixels pixels fail
// before any pixel memory is allocated.
core::Result<slice::Image> DecodePNG(std::string_view data, int64_t maxPixels);

// Encodes an RGBA picture at the default compression.
core::Result<std::string> EncodePNG(const slice::Image& img);

}  // namespace pm7
