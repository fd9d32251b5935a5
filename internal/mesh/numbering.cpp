#include "mesh/numbering.h"

namespace mesh::detail {

void ShardedNumbers::start(size_t n) {
  n_ = n;
  num_.Reserve(n);
  count_.assign(static_cast<size_t>(chunks()) * kShards, 0);
}

// Shard s lists its kept items in ascending order: chunk by chunk, and in
// order within a chunk.
size_t ShardedNumbers::place() {
  const size_t chunks = count_.size() / kShards;
  at_.resize(count_.size());
  start_.assign(kShards + 1, 0);
  uint32_t pos = 0;
  for (size_t s = 0; s < kShards; ++s) {
    start_[s] = pos;
    for (size_t c = 0; c < chunks; ++c) {
      at_[c * kShards + s] = pos;
      pos += count_[c * kShards + s];
    }
  }
  start_[kShards] = pos;
  order_.Reserve(pos);
  pos_.Reserve(pos);
  return pos;
}

// A chunk's first number is the count of first items in the chunks before
// it. A later item's first comes before it in its shard, so walking each
// shard in order finds the first's number already in place.
void ShardedNumbers::numberFirsts(int workers) {
  std::vector<uint32_t> base(static_cast<size_t>(chunks()) + 1, 0);
  (void)core::ParallelFor(chunks(), workers, {}, [&](int64_t c) {
    uint32_t k = 0;
    for (size_t i = size_t(c) * kChunk, e = chunkEnd(c); i < e; ++i) k += num_[i] == kFirst;
    base[size_t(c) + 1] = k;
  });
  for (size_t c = 0; c + 1 < base.size(); ++c) base[c + 1] += base[c];
  firsts_.resize(base.back());
  (void)core::ParallelFor(chunks(), workers, {}, [&](int64_t c) {
    uint32_t k = base[size_t(c)];
    for (size_t i = size_t(c) * kChunk, e = chunkEnd(c); i < e; ++i) {
      if (num_[i] != kFirst) continue;
      num_[i] = k;
      firsts_[k++] = static_cast<uint32_t>(i);
    }
  });
  (void)core::ParallelFor(kShards, workers, {}, [&](int64_t s) {
    for (uint32_t p = start_[size_t(s)], e = start_[size_t(s) + 1]; p < e; ++p) {
      const uint32_t f = pos_[p];
      if (f == p) {
        pos_[p] = num_[order_[p]];
      } else {
        pos_[p] = pos_[f];
        num_[order_[p]] = pos_[p];
      }
    }
  });
}

}  // namespace mesh::detail
