/*
 * Compresses RGBA pixels to PNG bytes in memory through libpng's simplified write API, and turns
 * bytes into padded Base64 text; the two functions share no state.
 */
#include "report/png.h"

#include <png.h>

#include <cstring>

namespace report {

core::Result<std::string> EncodePNG(const slice::Image& img) {
  if (img.W <= 0 || img.H <= 0) return core::Error("png: empty image");
  // The casts come before the product, so it is not computed in int.
  size_t need = static_cast<size_t>(img.W) * static_cast<size_t>(img.H) * 4;
  if (img.Pix.size() != need) return core::Error("png: pixel buffer does not match the size");
  png_image im;
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  im.width = static_cast<png_uint_32>(img.W);
  im.height = static_cast<png_uint_32>(img.H);
  im.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A null buffer makes libpng report only the size needed; the second call then fills a string of
  // that length. Row stride 0 means tightly packed rows, which the size check above guarantees.
  if (!png_image_write_to_memory(&im, nullptr, &size, 0, img.Pix.data(), 0, nullptr)) {
    std::string msg = im.message;
    png_image_free(&im);
    return core::Error("png: " + msg);
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&im, out.data(), &size, 0, img.Pix.data(), 0, nullptr)) {
    std::string msg = im.message;
    png_image_free(&im);
    return core::Error("png: " + msg);
  }
  out.resize(size);
  return out;
}

std::string Base64(std::string_view bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += digits[v >> 6 & 63];
    out += digits[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One leftover byte gives two digits and "==", two give three digits and "=". The byte 77
    // becomes 19 and 16, so "TQ==".
    unsigned v = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += rest == 2 ? digits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace report
