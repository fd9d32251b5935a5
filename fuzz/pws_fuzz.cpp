// libFuzzer target of the Photon Workshop reader: any input either fails to
// open with an error or opens into a file whose layers can all be read,
// summed, walked and (when small enough) decoded without a fault.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "format/pws/pws.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto f = pws::OpenMemory(std::string(reinterpret_cast<const char*>(data), size));
  if (!f.ok()) return 0;
  const int64_t pixels = f->PixelCount();
  std::vector<uint8_t> buf(pixels <= (1 << 20) ? static_cast<size_t>(pixels) : 0);
  const int64_t layers = std::min<int64_t>(f->LayerCount(), 64);
  int64_t spans = 0;
  for (int64_t i = 0; i < layers; ++i) {
    auto enc = f->Codec->ReadLayer(i);
    if (!enc.ok()) continue;
    (void)f->Codec->LitSum(*enc, pixels);
    (void)f->LayerArea(i);
    if (pixels <= (1 << 22)) {
      (void)f->Codec->ForEachRun(*enc, f->Printer.ResX, f->Printer.ResY,
                                 [&](int64_t, int64_t, int64_t) { ++spans; });
    }
    if (!buf.empty()) (void)f->DecodeLayer(i, buf);
  }
  (void)f->Codec->ReadLayer(f->LayerCount());
  (void)f->Settings();
  (void)f->HeightMM();
  (void)f->Close();
  return 0;
}
