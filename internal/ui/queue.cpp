#include "ui/queue.h"

#include <utility>

namespace ui {

void workQueue::Post(std::function<void()> op) {
  std::lock_guard<std::mutex> lock(mu_);
  queue_.push_back(std::move(op));
}

size_t workQueue::run() {
  std::vector<std::function<void()>> taken;
  {
    std::lock_guard<std::mutex> lock(mu_);
    taken.swap(queue_);
  }
  for (auto& op : taken)
    if (op) op();
  return taken.size();
}

}  // namespace ui
