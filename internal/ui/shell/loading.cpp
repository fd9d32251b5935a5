/*
 * Keeps what the loading screen shows while a file is read on another thread. Name and stage share
 * a mutex and are copied out together, while the byte counters are atomics outside it. readFile
 * only adds to the read counter, so begin has to zero it first.
 */
#include "ui/shell/loading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "core/text.h"

namespace ui {

void loadState::begin(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    name_ = baseName(path);
    stage_ = "Reading";
  }
  read = 0;
  total = 0;
}

void loadState::setStage(const std::string& stage) {
  std::lock_guard<std::mutex> lock(mu_);
  stage_ = stage;
}

void loadState::end() {
  std::lock_guard<std::mutex> lock(mu_);
  name_.clear();
}

std::pair<std::string, std::string> loadState::get() const {
  std::lock_guard<std::mutex> lock(mu_);
  return {name_, stage_};
}

std::string baseName(const std::string& path) {
  size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

core::Result<std::string> readFile(loadState& load, const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.string().c_str(), "rb"),
                                                    &std::fclose);
  if (!f) {
    // Saved at once, because building the message may change errno.
    int e = errno;
    return core::Error("open " + path.string() + ": " + std::strerror(e),
                       e == ENOENT ? core::ErrorKind::NotFound : core::ErrorKind::Generic);
  }
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  std::string out;
  if (!ec) {
    // The size is only a hint for the label and the allocation; the loop below reads to the end
    // even if the file has grown since.
    load.total = int64_t(size);
    out.reserve(size);
  }
  std::vector<char> buf(1 << 20);
  for (;;) {
    size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
    out.append(buf.data(), n);
    load.read += int64_t(n);
    // fread returns less than asked only at the end or on an error. A file of exactly 1 MiB
    // therefore takes a second read, which returns 0.
    if (n < buf.size()) {
      if (std::ferror(f.get())) return core::Error("read " + path.string() + ": read error");
      return out;
    }
  }
}

std::string loadingLabel(const std::string& stage, int64_t read, int64_t total) {
  // These are decimal megabytes: 5000000 of 20000000 bytes gives "Reading  5 of 20 MB". A total of
  // 0 falls through to "Reading...".
  if (total > 0 && stage == "Reading")
    return core::Sprintf("Reading  %.0f of %.0f MB", double(read) / 1e6, double(total) / 1e6);
  return stage + "...";
}

}  // namespace ui
