/*
 * Admits workers to layers by counted bytes and feeds finished links to the builder in order, one
 * mutex guarding the counts, slots and flags. A worker asks mayStart, turns to waitToStart when
 * refused, delivers through put and ends with leave. A put that finds nobody feeding runs the
 * builder itself, and each layer it completes wakes the waiting workers.
 */
#include "analysis/linkqueue.h"

#include <algorithm>
#include <utility>

namespace analysis::detail {

LinkQueue::LinkQueue(size_t layers, int workers, CavityBuilder& builder,
                     std::vector<HoleLink>* keep, size_t budget)
    : builder_(builder),
      keep_(keep),
      budget_(budget),
      ahead_(layers),
      ready_(layers, 0),
      buffers_(static_cast<size_t>(workers > 0 ? workers : 1), 0),
      need_(buffers_.size(), 0) {}

// A worker that has not measured a layer of its own may begin a chunk, which
// reads two layers: twice what any other worker's layer took.
size_t LinkQueue::expected(int id) const {
  const size_t need = need_[static_cast<size_t>(id)];
  return need > 0 ? need : 2 * largest_;
}

// A worker that nobody has measured yet (expected 0) waits for a measure
// unless the builder needs its layer.
bool LinkQueue::fits(size_t layer, int id) const {
  if (layer <= next_) return true;
  const size_t want = expected(id);
  // The worker's own share is swapped for what it wants, not counted twice: with budget 100, held
  // 70 of which 20 its own, want 30 and waiting 15, the sum is 95 and fits.
  return want > 0 && held_ - buffers_[static_cast<size_t>(id)] + want + waiting_ <= budget_;
}

void LinkQueue::hold(int id, size_t bytes) {
  size_t& b = buffers_[static_cast<size_t>(id)];
  held_ = held_ - b + bytes;
  b = bytes;
}

bool LinkQueue::mayStart(int64_t i, int id, size_t bytes, size_t made) {
  std::lock_guard<std::mutex> lock(mu_);
  size_t& need = need_[static_cast<size_t>(id)];
  need = std::max(need, bytes + made);
  largest_ = std::max(largest_, need);
  hold(id, bytes);
  const bool go = aborted_ || fits(static_cast<size_t>(i), id);
  // Reserved under the same lock as the check, so the next worker's check already counts it.
  hold(id, go ? std::max(bytes, expected(id)) : 0);
  changed_.notify_all();
  return go;
}

bool LinkQueue::waitToStart(int64_t i, int id, std::stop_token stop) {
  std::unique_lock<std::mutex> lock(mu_);
  const size_t layer = static_cast<size_t>(i);
  changed_.wait(lock, stop, [&] { return aborted_ || fits(layer, id); });
  hold(id, expected(id));
  return !aborted_ && !stop.stop_requested();
}

void LinkQueue::put(int64_t i, HoleLink link) {
  std::unique_lock<std::mutex> lock(mu_);
  const size_t at = static_cast<size_t>(i);
  waiting_ += linkBytes(link);
  ahead_[at] = std::move(link);
  ready_[at] = 1;
  // The feeding thread rechecks ready_ under this lock before it clears feeding_, so it picks this
  // link up.
  if (feeding_) return;
  feeding_ = true;
  try {
    while (next_ < ready_.size() && ready_[next_] != 0) {
      const size_t layer = next_;
      HoleLink taken = std::move(ahead_[layer]);
      // The builder runs unlocked so that others can put meanwhile; feeding_ keeps it to one
      // thread.
      lock.unlock();
      builder_.add(taken);
      const size_t bytes = linkBytes(taken);
      if (keep_ != nullptr) (*keep_)[layer] = std::move(taken);
      lock.lock();
      waiting_ -= bytes;
      ++next_;
      changed_.notify_all();
    }
  } catch (...) {
    // An exception from add arrives with the lock released, but the flags need it.
    if (!lock.owns_lock()) lock.lock();
    aborted_ = true;
    feeding_ = false;
    changed_.notify_all();
    throw;
  }
  feeding_ = false;
}

void LinkQueue::leave(int id) {
  std::lock_guard<std::mutex> lock(mu_);
  hold(id, 0);
  changed_.notify_all();
}

void LinkQueue::abort() {
  std::lock_guard<std::mutex> lock(mu_);
  aborted_ = true;
  changed_.notify_all();
}

}  // namespace analysis::detail
