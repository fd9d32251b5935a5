// The state of a file being opened in the background, shown by the loading
// screen: the file's base name, the stage and a byte counter. The opening
// task writes it, the interface thread reads it every frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include "core/result.h"

namespace ui {

class loadState {
 public:
  // Starts loading a path: name = its base name, stage "Reading", counters 0.
  void begin(const std::string& path);
  void setStage(const std::string& stage);
  // Hides the loading screen; the stage keeps its text.
  void end();
  // The name (empty: nothing loading) and the stage, read together.
  std::pair<std::string, std::string> get() const;

  std::atomic<int64_t> read{0};   // bytes read so far
  std::atomic<int64_t> total{0};  // file size; 0 when unknown

 private:
  mutable std::mutex mu_;
  std::string name_, stage_;
};

// The last element of a path, with "/" and "\" both taken as separators.
std::string baseName(const std::string& path);

// Reads a whole file in 1 MiB chunks, counting the bytes into the state.
core::Result<std::string> readFile(loadState& load, const std::filesystem::path& path);

// The label under the loading bar: the byte count while reading a file of
// known size, else the stage followed by "...".
std::string loadingLabel(const std::string& stage, int64_t read, int64_t total);

}  // namespace ui
