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
#include <memory>
#include <stop_token>
#include <type_traits>
#include <vector>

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

// The number of threads a loop of n indices runs on for a requested
// worker count (0 means Workers()): at least 1, at most n.
int LoopWorkers(int64_t n, int workers);

// Runs fn(worker, i) for every i in [0, n) on LoopWorkers(n, workers)
// threads; worker is the thread's number in [0, LoopWorkers(n, workers)).
Status parallelForImpl(int64_t n, int workers, std::stop_token stop,
                       const std::function<Status(int, int64_t)>& fn);

// Calls fn(i) for every i in [0, n) on `workers` threads (0 means Workers()),
// handing out indices in increasing order from a shared counter. fn returns
// Status or nothing. Stops early on the first error, which is returned, or
// when `stop` is requested, which returns Cancelled(). An exception fn
// throws on any thread (std::bad_alloc above all) stops the loop too and is
// rethrown to the caller once every worker has left, as if the caller's own
// share had thrown it. With one worker, runs on the calling thread.
template <class F>
Status ParallelFor(int64_t n, int workers, std::stop_token stop, F&& fn) {
  return parallelForImpl(n, workers, stop, [&](int, int64_t i) -> Status {
    if constexpr (std::is_void_v<std::invoke_result_t<F&, int64_t>>) {
      fn(i);
      return Ok();
    } else {
      return fn(i);
    }
  });
}

// ParallelFor where every worker thread owns one Scratch value, made
// (default-constructed) once before the loop and handed to fn(i, scratch)
// for each index the thread takes, so buffers are reused from index to index
// instead of being allocated per index. What fn writes must depend only on i
// (not on what an earlier index left in the scratch) for results to be the
// same whatever the number of workers.
template <class Scratch, class F>
Status ParallelForScratch(int64_t n, int workers, std::stop_token stop, F&& fn) {
  std::vector<Scratch> scratch(static_cast<size_t>(LoopWorkers(n, workers)));
  return parallelForImpl(n, workers, stop, [&](int w, int64_t i) -> Status {
    Scratch& s = scratch[static_cast<size_t>(w)];
    if constexpr (std::is_void_v<std::invoke_result_t<F&, int64_t, Scratch&>>) {
      fn(i, s);
      return Ok();
    } else {
      return fn(i, s);
    }
  });
}

// The number of chunks of `chunk` items that [0, n) splits into.
inline int64_t ChunkCount(size_t n, size_t chunk) {
  return static_cast<int64_t>((n + chunk - 1) / chunk);
}

// Calls fn(c, begin, end) for every chunk c of `chunk` items of [0, n) on
// `workers` threads (0 means Workers()). The chunks are fixed by n and
// chunk alone, so whatever is merged from them in chunk order is the same
// on any number of workers.
template <class F>
void ParallelForChunks(size_t n, size_t chunk, int workers, F&& fn) {
  (void)ParallelFor(ChunkCount(n, chunk), workers, {}, [&](int64_t c) {
    const size_t b = static_cast<size_t>(c) * chunk;
    fn(static_cast<size_t>(c), b, b + chunk < n ? b + chunk : n);
  });
}

// Work handed to the threads of parallel loops, never run on the calling
// thread: fn(i) for i in [0, n), taken in increasing order. Idle work is
// taken only by threads no loop can use (and left between indices when one
// can); Now work is taken like a loop started at that moment. Used to get
// ahead on work that is needed later (and done then if it was not done
// here), so results must not depend on how much of it ran. Stop, or the
// destructor, ends it: no index starts afterwards, and it returns once the
// running ones have finished. An exception of fn ends the work as well;
// Stop rethrows it to its caller (the destructor drops it).
class BackgroundWork {
 public:
  enum class When { Idle, Now };
  BackgroundWork(int64_t n, std::function<void(int64_t)> fn, When when = When::Idle);
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  void Stop();

 private:
  void halt() noexcept;
  struct state;
  std::unique_ptr<state> s_;
};

}  // namespace core
