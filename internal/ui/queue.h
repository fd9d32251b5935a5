// The queue of work posted to the interface thread: the one way in which a
// background task hands a result to the interface. One mutex guards the list
// alone; the interface thread takes the whole list and runs it outside the
// lock, so a running operation may post again without deadlock.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace ui {

class workQueue {
 public:
  // Appends an operation; safe from any thread.
  void Post(std::function<void()> op);
  // Takes every queued operation and runs them in the order they were
  // posted; operations posted meanwhile stay for the next call. Returns how
  // many ran.
  size_t run();

 private:
  std::mutex mu_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace ui
