#include "ui/kit/embedded.h"

namespace ui {
namespace detail {

// The bytes of the built-in files (written by the build, CMakeLists.txt).
extern const unsigned char kIconPng[];
extern const size_t kIconPngSize;
extern const unsigned char kInterRegular[];
extern const size_t kInterRegularSize;
extern const unsigned char kInterMedium[];
extern const size_t kInterMediumSize;
extern const unsigned char kInterSemiBold[];
extern const size_t kInterSemiBoldSize;
extern const unsigned char kMonoRegular[];
extern const size_t kMonoRegularSize;
extern const unsigned char kAtkinsonRegular[];
extern const size_t kAtkinsonRegularSize;
extern const unsigned char kAtkinsonBold[];
extern const size_t kAtkinsonBoldSize;

const EmbeddedFile kEmbedded[] = {
    {"icon.png", kIconPng, kIconPngSize},
    {"fonts/Inter-Regular.ttf", kInterRegular, kInterRegularSize},
    {"fonts/Inter-Medium.ttf", kInterMedium, kInterMediumSize},
    {"fonts/Inter-SemiBold.ttf", kInterSemiBold, kInterSemiBoldSize},
    {"fonts/JetBrainsMono-Regular.ttf", kMonoRegular, kMonoRegularSize},
    {"fonts/AtkinsonHyperlegible-Regular.ttf", kAtkinsonRegular, kAtkinsonRegularSize},
    {"fonts/AtkinsonHyperlegible-Bold.ttf", kAtkinsonBold, kAtkinsonBoldSize},
};
const size_t kEmbeddedCount = sizeof kEmbedded / sizeof kEmbedded[0];

}  // namespace detail

std::span<const unsigned char> embeddedFile(std::string_view name) {
  for (size_t i = 0; i < detail::kEmbeddedCount; i++) {
    const detail::EmbeddedFile& f = detail::kEmbedded[i];
    if (f.size > 0 && name == f.name) return {f.data, f.size};
  }
  return {};
}

}  // namespace ui
