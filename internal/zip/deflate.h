// Raw deflate and inflate of whole buffers, shared by the reader and the
// writer. Failures are short phrases; the callers say which member failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zip {

// The raw deflate stream of the bytes at a level from 0 to kMaxLevel.
core::Result<std::string> deflateBytes(std::string_view data, int level);

// Inflates a raw deflate stream that must give exactly `size` bytes. The
// output buffer is allocated once at that size, and a stream that would go
// past it fails, so memory never exceeds what the caller states.
core::Result<std::string> inflateBytes(std::string_view in, uint64_t size);

// A member's bytes from what is stored (method 0 or 8), checked against its
// stated size and CRC-32.
core::Result<std::string> unpack(uint16_t method, std::string stored, uint64_t size, uint32_t crc);

}  // namespace zip
