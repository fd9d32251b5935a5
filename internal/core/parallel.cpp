#include "core/parallel.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace core {

double Progress::Fraction() const {
  int64_t total = Total.load();
  if (total <= 0) return 0;
  double f = static_cast<double>(Done.load()) / static_cast<double>(total);
  return std::clamp(f, 0.0, 1.0);
}

int Workers() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

int LoopWorkers(int64_t n, int workers) {
  if (workers <= 0) workers = Workers();
  return static_cast<int>(std::clamp<int64_t>(n, 1, workers));
}

Status parallelForImpl(int64_t n, int workers, std::stop_token stop,
                       const std::function<Status(int, int64_t)>& fn) {
  if (n <= 0) return stop.stop_requested() ? Status(Cancelled()) : Ok();
  workers = LoopWorkers(n, workers);

  std::atomic<int64_t> next{0};
  std::atomic<bool> failed{false};
  std::once_flag once;
  std::optional<Error> first;

  auto work = [&](int w) {
    while (!failed.load(std::memory_order_relaxed)) {
      if (stop.stop_requested()) {
        std::call_once(once, [&] { first = Cancelled(); });
        failed = true;
        return;
      }
      int64_t i = next.fetch_add(1);
      if (i >= n) return;
      Status s = fn(w, i);
      if (!s.ok()) {
        std::call_once(once, [&] { first = s.error(); });
        failed = true;
        return;
      }
    }
  };

  if (workers == 1) {
    work(0);
  } else {
    std::vector<std::jthread> pool;
    pool.reserve(static_cast<size_t>(workers));
    for (int w = 0; w < workers; ++w) pool.emplace_back(work, w);
  }
  if (first) return *first;
  if (stop.stop_requested()) return Cancelled();
  return Ok();
}

}  // namespace core
