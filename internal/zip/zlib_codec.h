// zlib's raw deflate and inflate of whole buffers, the library our archives
// were written with before libdeflate: for benchmarks that compare the two
// and for tests that older files still read. The program does not use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zip {

// The raw deflate stream of the bytes at a zlib level (0 to 9).
core::Result<std::string> ZlibDeflate(std::string_view data, int level);

// Inflates a raw deflate stream that must give exactly `size` bytes.
core::Result<std::string> ZlibInflate(std::string_view in, uint64_t size);

// zlib's CRC-32 of the bytes.
uint32_t ZlibCRC32(std::string_view data);

}  // namespace zip
