// Random-access byte sources behind the Photon Workshop reader: an open file
// (read under a short lock, so several layer readers can share it) or bytes
// held in memory. Every read is bounds-checked against the source's size
// before anything is allocated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "core/result.h"

namespace pws {

class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t Size() const = 0;
  // Exactly n bytes at an absolute offset; a short read is an error.
  virtual core::Result<std::string> ReadAt(uint64_t offset, uint64_t n) const = 0;
  virtual core::Status Close() = 0;
};

// The error of a read that runs past the end of the data.
core::Error ShortRead(uint64_t offset, uint64_t n, uint64_t size);

class FileSource : public Source {
 public:
  static core::Result<std::unique_ptr<FileSource>> Open(const std::filesystem::path& path);
  uint64_t Size() const override { return size_; }
  core::Result<std::string> ReadAt(uint64_t offset, uint64_t n) const override;
  core::Status Close() override;

 private:
  mutable std::mutex mu_;  // guards the stream's position during one read
  mutable std::ifstream in_;
  uint64_t size_ = 0;
  bool closed_ = false;
};

class MemorySource : public Source {
 public:
  explicit MemorySource(std::string data) : data_(std::move(data)) {}
  uint64_t Size() const override { return data_.size(); }
  core::Result<std::string> ReadAt(uint64_t offset, uint64_t n) const override;
  core::Status Close() override { return core::Ok(); }

 private:
  std::string data_;
};

}  // namespace pws
