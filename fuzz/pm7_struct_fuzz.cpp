// Structure-aware fuzz target of the .pm7 reader: the input is a recipe of
// archive members (see pm7_recipe.h) that our own zip writer turns into a
// valid archive, so mutated JSON members, layer tables and layer images get
// past the container and on through analysis, advice and the report.
#include <cstddef>
#include <cstdint>

#include "pm7_input.h"
#include "pm7_recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string archive = fuzz::Build(in);
  if (!archive.empty()) fuzz::OpenPM7(archive);
  return 0;
}
