// The hand-over between the analysis workers and the cavity builder, which
// must take the hole links in layer order while the workers make them in
// chunks, several chunks at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <vector>

#include "analysis/internal.h"

namespace analysis::detail {

// Hands the hole links to the cavity builder in layer order, whichever
// worker made them: the worker that makes the link the builder needs next
// feeds it, with every link made ahead that follows it.
//
// Workers hold their working buffers, and the links they made ahead wait for
// the builder. A worker ahead of the builder starts its next layer only when
// that, with the buffers it is expected to need (what its layers took so
// far, or what any worker's took before it measured its own), fits the
// budget; otherwise it gives its buffers back and waits. The worker whose
// layer the builder needs next never waits, so the run always goes on, and
// what all workers hold stays within the budget or one worker's layer when
// a single layer needs more, whatever the number of workers and holes.
class LinkQueue {
 public:
  // keep, when given, receives every link once the builder has taken it.
  LinkQueue(size_t layers, int workers, CavityBuilder& builder, std::vector<HoleLink>* keep,
            size_t budget);

  // Whether worker `id`, whose buffers hold `bytes` and whose last layer
  // made a link of `made` bytes, may work on layer i now. When not, it is to
  // give its buffers back and call waitToStart.
  bool mayStart(int64_t i, int id, size_t bytes, size_t made);
  // Waits until worker `id` may work on layer i; false when the run has
  // ended.
  bool waitToStart(int64_t i, int id, std::stop_token stop);
  // Hands over the link of layer i; feeds the builder when it needs layer i.
  void put(int64_t i, HoleLink link);
  // Worker `id` has finished and holds nothing any more.
  void leave(int id);
  // Ends the run for the workers waiting to start.
  void abort();

 private:
  size_t expected(int id) const;
  bool fits(size_t layer, int id) const;
  void hold(int id, size_t bytes);

  CavityBuilder& builder_;
  std::vector<HoleLink>* keep_;
  const size_t budget_;
  std::mutex mu_;
  std::condition_variable_any changed_;
  std::vector<HoleLink> ahead_;  // links made ahead of the builder
  std::vector<uint8_t> ready_;   // per layer: its link is in ahead_
  std::vector<size_t> buffers_;  // per worker: bytes of its buffers, or those it is to take
  std::vector<size_t> need_;     // per worker: the most a layer took (buffers and link), 0 before
  size_t largest_ = 0;           // the most any worker's layer took
  size_t held_ = 0;              // sum of buffers_
  size_t waiting_ = 0;           // bytes of the links in ahead_
  size_t next_ = 0;              // the layer the builder needs next
  bool feeding_ = false;
  bool aborted_ = false;
};

}  // namespace analysis::detail
