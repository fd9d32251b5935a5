// Pieces of the .pm7 reader and writer shared by their sources and tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "format/pm7/pm7.h"

namespace pm7 {

// Size limits that keep hostile files from costing unbounded memory.
inline constexpr uint64_t kMaxJSONBytes = uint64_t(64) << 20;
inline constexpr uint64_t kMaxPreviewBytes = uint64_t(64) << 20;
inline constexpr int64_t kMaxPreviewPixels = int64_t(4096) * 4096;
inline constexpr int64_t kMaxSide = int64_t(1) << 20;
inline constexpr int64_t kMaxPixels = int64_t(1) << 30;

// The most bytes a PW0 layer of this many pixels may sensibly take: two
// bytes per pixel plus a margin.
inline uint64_t maxLayerBytes(int64_t pixels) { return uint64_t(pixels) * 2 + 4096; }

// The profile with the job's resin and settings filled in.
core::Result<std::string> profileWithSettings(std::string_view profile, const Job& job);

// The generated members.
core::Result<std::string> layersJSON(const std::vector<Layer>& layers);
std::string sceneSlice(const std::vector<Layer>& layers);

// The built-in machine profile text.
std::string_view builtinProfile();

}  // namespace pm7
