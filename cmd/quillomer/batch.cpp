#include "batch.h"

namespace cli {

std::string OutputPath(const std::string& name, const std::string& input, size_t inputs,
                       const std::string& suffix) {
  if (inputs <= 1 && name != "-auto") return name;
  size_t slash = input.find_last_of("/\\");
  size_t elem = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = input.rfind('.');
  std::string stem = (dot != std::string::npos && dot >= elem) ? input.substr(0, dot) : input;
  return stem + suffix;
}

}  // namespace cli
