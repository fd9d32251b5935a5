#include "core/parallel.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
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

namespace {

// Whether an ordinary loop could take more threads (idle work gives its
// threads up then); defined with the pool below.
bool ordinaryLoopOpen();

// One parallel loop being worked on: the calling thread is worker 0 and
// pool threads join it as workers 1, 2, ... up to its cap. It lives on the
// caller's stack; the caller takes it off the pool's list and waits for the
// threads still inside before returning.
struct loop {
  int64_t n = 0;
  int cap = 1;
  std::stop_token stop;
  const std::function<Status(int, int64_t)>* fn = nullptr;
  std::atomic<int64_t> next{0};
  std::atomic<bool> failed{false};
  // The first error (an error fn returned, or cancellation) and the first
  // exception fn threw on any thread (out of memory), each set once; the
  // exception, which the caller rethrows, is kept even after an error.
  std::once_flag once, thrownOnce;
  std::optional<Error> first;
  std::exception_ptr thrown;
  int joined = 1;  // workers handed out, the caller included; guarded by the pool's mutex
  int inside = 0;  // pool threads still working on it; guarded by the pool's mutex
  // Idle work: taken only by pool threads that no ordinary loop can use,
  // which leave it between indices as soon as one can.
  bool idle = false;

  bool open() const { return joined < cap && next.load(std::memory_order_relaxed) < n; }

  // Never throws: an exception of fn ends the loop like an error, so that
  // a pool thread carries it back to the caller instead of ending the
  // process.
  void work(int w) {
    while (!failed.load(std::memory_order_relaxed)) {
      if (idle && ordinaryLoopOpen()) return;
      if (stop.stop_requested()) {
        std::call_once(once, [&] { first = Cancelled(); });
        failed = true;
        return;
      }
      int64_t i = next.fetch_add(1);
      if (i >= n) return;
      try {
        Status s = (*fn)(w, i);
        if (s.ok()) continue;
        std::call_once(once, [&] { first = s.error(); });
      } catch (...) {
        std::call_once(thrownOnce, [&] { thrown = std::current_exception(); });
      }
      failed = true;
      return;
    }
  }

  // The outcome once every worker has left: the exception rethrown, else
  // the first error, else cancellation when it was asked for.
  Status outcome() const {
    if (thrown) std::rethrow_exception(thrown);
    if (first) return *first;
    if (stop.stop_requested()) return Cancelled();
    return Ok();
  }
};

// The threads every parallel loop of the process shares, started once on
// the first loop that needs them. Starting threads for every loop cost more
// than short loops themselves (a slicing run has hundreds), and each new
// thread grew a fresh allocator arena. The caller of a loop always works on
// it too, so a loop finishes even when every pool thread is busy elsewhere
// (nested loops, several tasks at once).
class pool {
 public:
  static pool& get() {
    // Never destroyed: its threads may still wait on it while the process
    // exits, and they end with the process.
    static pool* p = new pool(Workers() - 1);
    return *p;
  }

  // Adds work for the pool threads alone, idle or ordinary; leave() takes
  // it off again.
  void offer(loop& l, bool idle) {
    l.idle = idle;
    l.cap = INT_MAX;
    {
      std::lock_guard<std::mutex> lock(mu_);
      loops_.push_back(&l);
    }
    work_.notify_all();
  }

  bool ordinaryOpen() {
    std::lock_guard<std::mutex> lock(mu_);
    loop* l = pick();
    return l != nullptr && !l->idle;
  }

  // Takes a loop off the list and waits for the pool threads inside it.
  void leave(loop& l) {
    std::unique_lock<std::mutex> lock(mu_);
    std::erase(loops_, &l);
    left_.wait(lock, [&] { return l.inside == 0; });
  }

  Status run(loop& l) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      loops_.push_back(&l);
    }
    work_.notify_all();
    l.work(0);
    // The loop lives on the caller's stack: it must outlive the threads
    // inside it, whatever the outcome.
    std::unique_lock<std::mutex> lock(mu_);
    std::erase(loops_, &l);
    left_.wait(lock, [&] { return l.inside == 0; });
    lock.unlock();
    return l.outcome();
  }

 private:
  // A system that refuses more threads leaves the pool smaller; callers
  // still finish their loops themselves.
  explicit pool(int threads) {
    try {
      for (int i = 0; i < threads; ++i) std::thread([this] { serve(); }).detach();
    } catch (const std::system_error&) {
    }
  }

  // The oldest open ordinary loop, else the oldest open idle work; called
  // with mu_ held.
  loop* pick() const {
    loop* spare = nullptr;
    for (loop* c : loops_) {
      if (!c->open()) continue;
      if (!c->idle) return c;
      if (spare == nullptr) spare = c;
    }
    return spare;
  }

  void serve() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      loop* l = nullptr;
      work_.wait(lock, [&] { return (l = pick()) != nullptr; });
      const int w = l->joined++;
      ++l->inside;
      lock.unlock();
      l->work(w);
      lock.lock();
      if (--l->inside == 0) left_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable work_;  // a loop was added
  std::condition_variable left_;  // a pool thread left a loop
  std::vector<loop*> loops_;      // loops that pool threads may join, oldest first
};

bool ordinaryLoopOpen() { return pool::get().ordinaryOpen(); }

}  // namespace

struct BackgroundWork::state {
  std::stop_source stop;
  std::function<Status(int, int64_t)> fn;
  loop l;
  bool offered = false;
};

BackgroundWork::BackgroundWork(int64_t n, std::function<void(int64_t)> fn, When when)
    : s_(std::make_unique<state>()) {
  s_->fn = [f = std::move(fn)](int, int64_t i) -> Status {
    f(i);
    return Ok();
  };
  s_->l.n = n;
  s_->l.stop = s_->stop.get_token();
  s_->l.fn = &s_->fn;
  if (n <= 0 || Workers() < 2) return;
  pool::get().offer(s_->l, when == When::Idle);
  s_->offered = true;
}

BackgroundWork::~BackgroundWork() { halt(); }

void BackgroundWork::halt() noexcept {
  if (!s_ || !s_->offered) return;
  s_->stop.request_stop();
  pool::get().leave(s_->l);
  s_->offered = false;
}

void BackgroundWork::Stop() {
  halt();
  if (s_ && s_->l.thrown) std::rethrow_exception(std::exchange(s_->l.thrown, nullptr));
}

Status parallelForImpl(int64_t n, int workers, std::stop_token stop,
                       const std::function<Status(int, int64_t)>& fn) {
  if (n <= 0) return stop.stop_requested() ? Status(Cancelled()) : Ok();
  loop l;
  l.n = n;
  l.cap = LoopWorkers(n, workers);
  l.stop = stop;
  l.fn = &fn;
  if (l.cap == 1) {
    l.work(0);
    return l.outcome();
  }
  return pool::get().run(l);
}

}  // namespace core
