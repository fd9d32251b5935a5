// Numbering by first appearance on all cores: items with equal keys share one
// number, and numbers count up in the order in which each key first appears,
// as one ordered pass through a hash table would give. Binary STL reading
// welds corners into vertices with it; simplification gathers vertices into
// grid cells and drops repeated triangles with it.
//
// Items are counted per key-hash shard in chunks of item order, then their
// keys are copied out grouped by shard, ascending within each shard. Each
// shard walks its keys in that order through a table of its own, finding the
// first item of every key; an ordered pass, chunk by chunk from prefix sums
// of per-chunk counts, numbers the first items, and each shard hands the
// numbers on to its later items. Shards and chunks are fixed sizes, so the
// numbers do not depend on the number of workers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/parallel.h"

namespace mesh {

namespace detail {

// Storage for n values that are written before they are read, so it is left
// uninitialised (and its pages untouched until then).
template <class T>
class RawArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // Room for at least n values; earlier contents are lost when it grows.
  void Reserve(size_t n) {
    if (n <= capacity_) return;
    p_.reset(static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T)))));
    capacity_ = n;
  }
  void Set(size_t i, const T& v) { new (p_.get() + i) T(v); }
  T* data() const { return p_.get(); }
  T& operator[](size_t i) const { return p_.get()[i]; }

 private:
  struct Free {
    void operator()(T* p) const { ::operator delete(p, std::align_val_t(alignof(T))); }
  };
  std::unique_ptr<T, Free> p_;
  size_t capacity_ = 0;
};

// The key-independent part: item counts per chunk and shard, the shard
// order, and the numbers.
class ShardedNumbers {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;        // the number of a left-out item
  static constexpr size_t kMaxItems = UINT32_MAX - 2;  // the most items numbered at once
  static constexpr int kShardBits = 6;
  static constexpr size_t kShards = size_t{1} << kShardBits;
  static constexpr size_t kChunk = size_t{1} << 13;  // items per chunk

  uint32_t Count() const { return static_cast<uint32_t>(firsts_.size()); }
  uint32_t Of(size_t i) const { return num_[i]; }
  const std::vector<uint32_t>& Firsts() const { return firsts_; }

 protected:
  static constexpr uint32_t kFirst = UINT32_MAX - 1;  // marks a first item before numbering
  static size_t shardOf(uint64_t h) { return static_cast<size_t>(h >> (64 - kShardBits)); }
  int64_t chunks() const { return static_cast<int64_t>((n_ + kChunk - 1) / kChunk); }
  size_t chunkEnd(int64_t c) const { return std::min(n_, size_t(c + 1) * kChunk); }
  // Sizes the per-item arrays for n items and clears the counts.
  void start(size_t n);
  // From the counts: where each chunk's items of each shard go; returns how
  // many items are kept.
  size_t place();
  // Numbers the items marked kFirst in item order, then hands each later
  // item the number of its first (pos_[p] is the shard position of the
  // first item with the key at position p until then, its number after).
  void numberFirsts(int workers);

  size_t n_ = 0;
  RawArray<uint32_t> num_;       // per item: number, kNone when left out
  RawArray<uint32_t> order_;     // per kept item, by shard: the item
  RawArray<uint32_t> pos_;       // per kept item, by shard: see numberFirsts
  std::vector<uint32_t> count_;  // kept items per chunk and shard
  std::vector<uint32_t> at_;     // next position per chunk and shard
  std::vector<uint32_t> start_;  // shard s holds positions start_[s] .. start_[s+1]
  std::vector<uint32_t> firsts_;
};

}  // namespace detail

template <class Key>
class FirstAppearance : public detail::ShardedNumbers {
 public:
  // Numbers items 0 .. n-1 (n <= kMaxItems) on `workers` threads (0: one per
  // logical processor), replacing any earlier numbering. key(i) gives item
  // i's key as a std::optional<Key>, or nothing to leave the item out; it is
  // called twice per item, from any thread, and must give the same both
  // times. Keys compare with ==, and equal keys must give equal hash(key).
  template <class KeyOf, class Hash>
  void Number(size_t n, int workers, KeyOf&& key, Hash&& hash);

  // Count(), the number of distinct keys (the numbers are 0 .. Count()-1);
  // Of(i), item i's number or kNone when it was left out; Firsts(), the first
  // item of each number, in number order.

  // Calls fn(i, number) for every numbered item on `workers` threads, all
  // items of one number on one thread in ascending order, so per-number sums
  // made in fn are those of an ordered pass.
  template <class F>
  void ForEachInGroupOrder(int workers, F&& fn) const;

 private:
  detail::RawArray<Key> keys_;  // per kept item, by shard
};

template <class Key>
template <class KeyOf, class Hash>
void FirstAppearance<Key>::Number(size_t n, int workers, KeyOf&& key, Hash&& hash) {
  start(n);
  (void)core::ParallelFor(chunks(), workers, {}, [&](int64_t c) {
    uint32_t* counts = count_.data() + size_t(c) * kShards;
    for (size_t i = size_t(c) * kChunk, e = chunkEnd(c); i < e; ++i) {
      num_.Set(i, kNone);
      if (const std::optional<Key> k = key(i)) ++counts[shardOf(hash(*k))];
    }
  });
  keys_.Reserve(place());
  (void)core::ParallelFor(chunks(), workers, {}, [&](int64_t c) {
    uint32_t* fill = at_.data() + size_t(c) * kShards;
    for (size_t i = size_t(c) * kChunk, e = chunkEnd(c); i < e; ++i) {
      if (const std::optional<Key> k = key(i)) {
        const uint32_t p = fill[shardOf(hash(*k))]++;
        order_.Set(p, static_cast<uint32_t>(i));
        keys_.Set(p, *k);
      }
    }
  });
  (void)core::ParallelForScratch<std::vector<uint32_t>>(
      kShards, workers, {}, [&](int64_t s, std::vector<uint32_t>& slots) {
        const uint32_t b = start_[size_t(s)], e = start_[size_t(s) + 1];
        size_t size = 64;
        while (size < size_t(e - b) * 2) size *= 2;
        slots.assign(size, kNone);
        const uint64_t mask = size - 1;
        for (uint32_t p = b; p < e; ++p) {
          const Key& k = keys_[p];
          uint64_t slot = hash(k) & mask;
          while (slots[slot] != kNone && !(keys_[slots[slot]] == k)) slot = (slot + 1) & mask;
          if (slots[slot] == kNone) {
            slots[slot] = p;
            num_[order_[p]] = kFirst;
          }
          pos_.Set(p, slots[slot]);
        }
      });
  numberFirsts(workers);
}

template <class Key>
template <class F>
void FirstAppearance<Key>::ForEachInGroupOrder(int workers, F&& fn) const {
  (void)core::ParallelFor(kShards, workers, {}, [&](int64_t s) {
    for (uint32_t p = start_[size_t(s)], e = start_[size_t(s) + 1]; p < e; ++p) {
      fn(size_t(order_[p]), pos_[p]);
    }
  });
}

}  // namespace mesh
