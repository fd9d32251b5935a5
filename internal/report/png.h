// Internal to report: PNG encoding of RGBA images and standard Base64, for
// the data URIs of the page.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "slice/slice.h"

namespace report {

// The PNG file bytes of an RGBA image; an error for an empty or inconsistent
// image or a failing encoder.
core::Result<std::string> EncodePNG(const slice::Image& img);

// Standard Base64 with padding.
std::string Base64(std::string_view bytes);

}  // namespace report
