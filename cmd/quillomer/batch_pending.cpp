#include "batch.h"

namespace cli {

core::Status WriteReports(const std::string&, const std::string&, const std::vector<std::string>&,
                          std::ostream&) {
  return core::Error("reports are not available in this build");
}
core::Status SliceFiles(const SliceRequest&, std::ostream&) {
  return core::Error("slicing is not available in this build");
}

}  // namespace cli
