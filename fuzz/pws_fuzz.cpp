// libFuzzer target of the Photon Workshop reader: any input either fails to
// open with an error or opens into a file whose layers can all be read,
// summed, walked and decoded, and which goes through analysis, advice and
// the report without a fault.
#include <cstdint>
#include <string>

#include "exercise.h"
#include "format/pws/pws.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto f = pws::OpenMemory(std::string(reinterpret_cast<const char*>(data), size));
  if (f.ok()) fuzz::Exercise(*f);
  return 0;
}
