#include "ui/kit/embedded.h"

namespace ui {

std::span<const unsigned char> embeddedFile(std::string_view name) {
  for (size_t i = 0; i < detail::kEmbeddedCount; i++) {
    const detail::EmbeddedFile& f = detail::kEmbedded[i];
    if (f.data && name == f.name) return {f.data, f.size};
  }
  return {};
}

}  // namespace ui
