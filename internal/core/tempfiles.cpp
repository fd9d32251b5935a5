/*
 * Keeps a table of temporary file paths that RegisterTemp fills, UnregisterTemp empties and a stop
 * signal's handler walks to delete what is left. The slots are shared between normal code and the
 * handler, and the atomic state of each decides who may touch its path.
 */
#include "core/tempfiles.h"

#include <atomic>
#include <csignal>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace core {

namespace {

// A fixed table so that the signal handler touches no allocator and no
// lock: a slot is free, being filled, or holds a path to remove.
enum : int { kFree = 0, kFilling = 1, kReady = 2 };
constexpr int kSlots = 64;
constexpr size_t kMaxPath = 4096;

struct Slot {
  std::atomic<int> state{kFree};
  char path[kMaxPath];
};
Slot slots[kSlots];

void removeRegistered() {
  for (Slot& s : slots) {
    if (s.state.load() != kReady) continue;
#ifdef _WIN32
    _unlink(s.path);
#else
    ::unlink(s.path);
#endif
  }
}

extern "C" void onStopSignal(int sig) {
  removeRegistered();
  // Without the default action back in place, the raise would only call this handler again.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void RemoveRegisteredTemps() { removeRegistered(); }

int RegisterTemp(const std::string& path) {
  // The terminating zero needs a byte as well, so the longest path accepted has 4095 bytes.
  if (path.size() >= kMaxPath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    // kReady is stored only after the copy, so a signal arriving midway skips the slot instead of
    // unlinking half a path.
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(kReady);
    return i;
  }
  return -1;
}

void UnregisterTemp(int slot) {
  // The -1 of a failed RegisterTemp is ignored here, so an owner can pass its slot on unchecked.
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(kFree);
}

void RemoveTempsOnSignal() {
  static_assert(std::atomic<int>::is_always_lock_free);
#ifdef _WIN32
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
#else
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
#endif
}

}  // namespace core
