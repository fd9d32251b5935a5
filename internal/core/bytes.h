// A bounds-checked little-endian byte reader: every decoder of outside data
// reads through it, so a truncated or hostile file can only give an error.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/result.h"

namespace core {

class ByteReader {
 public:
  ByteReader(const void* data, size_t size)
      : p_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteReader(std::string_view s) : ByteReader(s.data(), s.size()) {}

  size_t Pos() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return size_ - pos_; }
  // Moves to an absolute offset; false when it lies beyond the end.
  bool Seek(uint64_t pos) {
    if (pos > size_) return false;
    pos_ = static_cast<size_t>(pos);
    return true;
  }
  bool Skip(uint64_t n) { return n <= Remaining() && Seek(pos_ + n); }

  bool U8(uint8_t& v) { return Raw(&v, 1); }
  bool U16(uint16_t& v) { return Int(v); }
  bool U32(uint32_t& v) { return Int(v); }
  bool U64(uint64_t& v) { return Int(v); }
  bool I32(int32_t& v) { return Int(v); }
  bool F32(float& v) {
    uint32_t u;
    if (!U32(u)) return false;
    std::memcpy(&v, &u, 4);
    return true;
  }
  bool Raw(void* dst, size_t n) {
    if (n > Remaining()) return false;
    if (n > 0) std::memcpy(dst, p_ + pos_, n);
    pos_ += n;
    return true;
  }
  // A view of the next n bytes.
  bool View(size_t n, std::string_view& out) {
    if (n > Remaining()) return false;
    out = std::string_view(reinterpret_cast<const char*>(p_ + pos_), n);
    pos_ += n;
    return true;
  }

 private:
  template <class T>
  bool Int(T& v) {
    if (sizeof(T) > Remaining()) return false;
    T out = 0;
    for (size_t i = 0; i < sizeof(T); ++i) out |= static_cast<T>(T(p_[pos_ + i]) << (8 * i));
    v = out;
    pos_ += sizeof(T);
    return true;
  }

  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
};

// Little-endian appenders for writers.
inline void PutU16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
inline void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutF32(std::string& out, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(out, u);
}

}  // namespace core
