/*
 * Converts between PNG bytes and RGBA pixels through libpng's simplified interface, which reports
 * failure by its return value and a message in png_image. Decoding reads the header, checks the
 * size and only then allocates and reads pixels; encoding measures first and writes second.
 */
#include "slice/png.h"

#include <png.h>

#include <cstring>

#include "core/text.h"

namespace slice {

core::Result<Image> DecodePNG(std::string_view data, int64_t maxPixels) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data.data(), data.size())) {
    return core::Error(std::string("png: ") + img.message);
  }
  // Multiplied in 64 bits, since the product of two 32-bit sides can overflow 32.
  int64_t pixels = int64_t(img.width) * int64_t(img.height);
  if (img.width == 0 || img.height == 0 || pixels > maxPixels) {
    // Leaving between begin and finish would otherwise leak the read state.
    png_image_free(&img);
    return core::Error(
        core::Sprintf("png: picture of %ux%u pixels is too large", img.width, img.height));
  }
  // Makes libpng convert every colour type to four bytes per pixel.
  img.format = PNG_FORMAT_RGBA;
  Image out;
  out.W = static_cast<int>(img.width);
  out.H = static_cast<int>(img.height);
  out.Pix.resize(static_cast<size_t>(pixels) * 4);
  if (!png_image_finish_read(&img, nullptr, out.Pix.data(), 0, nullptr)) {
    std::string msg = img.message;
    png_image_free(&img);
    return core::Error("png: " + msg);
  }
  return out;
}

core::Result<std::string> EncodePNG(const Image& in) {
  if (in.W <= 0 || in.H <= 0 || in.Pix.size() != size_t(in.W) * size_t(in.H) * 4) {
    return core::Error(
        core::Sprintf("png: invalid %dx%d picture with %zu bytes", in.W, in.H, in.Pix.size()));
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(in.W);
  img.height = static_cast<png_uint_32>(in.H);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Without a buffer this only computes the size needed.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, in.Pix.data(), 0, nullptr)) {
    return core::Error(std::string("png: ") + img.message);
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, in.Pix.data(), 0, nullptr)) {
    return core::Error(std::string("png: ") + img.message);
  }
  out.resize(size);
  return out;
}

}  // namespace slice
