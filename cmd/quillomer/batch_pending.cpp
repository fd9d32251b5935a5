/*
 * Answers a slicing request with an error and writes nothing.
 */
#include "batch.h"

namespace cli {

core::Status SliceFiles(const SliceRequest&, std::ostream&) {
  return core::Error("slicing is not available in this build");
}

}  // namespace cli
