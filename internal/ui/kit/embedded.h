// Files built into the executable: the interface fonts under "fonts/" and
// the window icon "icon.png". Used by the font loader and the window start.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace ui {

// The bytes of a built-in file; empty when the build has no such file (or
// could not find its source when it was built).
std::span<const unsigned char> embeddedFile(std::string_view name);

namespace detail {
struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  size_t size;  // 0 when the source was missing at build time
};
extern const EmbeddedFile kEmbedded[];
extern const size_t kEmbeddedCount;
}  // namespace detail

}  // namespace ui
