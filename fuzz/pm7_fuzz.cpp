// Fuzzes the .pm7 reader: any bytes, opened as a file, must give an error or
// a file whose layers read, sum, run and decode without crashing, hanging or
// allocating without bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/file.h"
#include "format/pm7/pm7.h"

namespace {

const std::filesystem::path& inputPath() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() /
      ("quillomer_pm7_fuzz_" + std::to_string(std::random_device{}()) + ".pm7");
  return p;
}

// Opens the file and uses every reading operation on what opens.
void exercise(const std::filesystem::path& path) {
  auto f = pm7::Open(path);
  if (!f.ok()) return;
  const int64_t pixels = f->PixelCount();
  const int64_t layers = std::min<int64_t>(f->LayerCount(), 64);
  std::vector<uint8_t> dst;
  if (pixels <= (int64_t(1) << 22)) dst.resize(static_cast<size_t>(pixels));
  for (int64_t i = 0; i < layers; ++i) {
    auto enc = f->Codec->ReadLayer(i);
    if (!enc.ok()) continue;
    (void)f->Codec->LitSum(*enc, pixels);
    int64_t spans = 0;
    (void)f->Codec->ForEachRun(*enc, f->Printer.ResX, f->Printer.ResY,
                               [&](int64_t, int64_t, int64_t) { ++spans; });
    if (!dst.empty()) (void)f->DecodeLayer(i, dst);
  }
  (void)f->LayerArea(0);
  (void)f->Settings();
  (void)f->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& path = inputPath();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (core::WriteFileDirect(path, bytes).ok()) exercise(path);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return 0;
}
