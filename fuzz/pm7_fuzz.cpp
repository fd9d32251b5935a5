// Fuzzes the .pm7 reader with raw bytes: any bytes, opened as a file, must
// give an error or a file that goes through reading, analysis, advice and
// the report without crashing, hanging or allocating without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exercise.h"
#include "pm7_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::OpenPM7(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
