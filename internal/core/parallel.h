// Parallel loops, progress counters and cancellation shared by all long work.
//
// Work is handed out by index from a shared atomic counter; each index writes
// only its own output slot. The first error is stored once and stops the
// other workers; a stop request on the caller's token gives the cancellation
// error, never a partial success.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <type_traits>

#include "core/result.h"

namespace core {

// Two counters a background task writes and the interface reads as a fraction.
struct Progress {
  std::atomic<int64_t> Done{0};
  std::atomic<int64_t> Total{0};

  // Done / Total, clamped to [0, 1]; 0 while Total is 0.
  double Fraction() const;
  void Reset(int64_t total) {
    Done.store(0);
    Total.store(total);
  }
  void Add(int64_t n = 1) { Done.fetch_add(n, std::memory_order_relaxed); }
};

// One worker per logical processor (at least 1).
int Workers();

Status parallelForImpl(int64_t n, int workers, std::stop_token stop,
                       const std::function<Status(int64_t)>& fn);

// Calls fn(i) for every i in [0, n) on `workers` threads (0 means Workers()),
// handing out indices in increasing order from a shared counter. fn returns
// Status or nothing. Stops early on the first error, which is returned, or
// when `stop` is requested, which returns Cancelled(). With one worker, runs
// on the calling thread.
template <class F>
Status ParallelFor(int64_t n, int workers, std::stop_token stop, F&& fn) {
  if constexpr (std::is_void_v<std::invoke_result_t<F&, int64_t>>) {
    return parallelForImpl(n, workers, stop, [&](int64_t i) -> Status {
      fn(i);
      return Ok();
    });
  } else {
    return parallelForImpl(n, workers, stop, std::function<Status(int64_t)>(std::ref(fn)));
  }
}

}  // namespace core
