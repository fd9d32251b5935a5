// A temporary folder for tests, removed with everything in it at the end of
// its scope. Header-only so that any test binary can use it.
#pragma once

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <atomic>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/file.h"

namespace core {

// Built with a sanitizer, which reserves terabytes of address space: a test
// that runs something under an address-space limit skips in such a build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// The temporaries of AtomicFile left anywhere below dir.
inline std::vector<std::string> TemporariesIn(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.path().filename().string().starts_with(kTempPrefix)) out.push_back(e.path().string());
  }
  return out;
}

class TestDir {
 public:
  explicit TestDir(const std::string& prefix = "quillomer-test") {
    static std::atomic<int> serial{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(rd()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;
  ~TestDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // The temporaries of AtomicFile left anywhere below the folder.
  std::vector<std::string> Temporaries() const { return TemporariesIn(path_); }

 private:
  std::filesystem::path path_;
};

#ifndef _WIN32
// A full disk for the rest of a scope: files of the process cannot grow
// past `bytes` (a write past it fails with EFBIG instead of a signal).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old_;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }

 private:
  struct rlimit old_ {};
  void (*oldSignal_)(int) = SIG_DFL;
};
#endif

}  // namespace core
