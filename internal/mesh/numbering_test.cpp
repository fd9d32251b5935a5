/*
 * Compares the sharded parallel numbering with a plain ordered pass through a std::map, which
 * defines the right answer. Items generates repeatable values and says which are left out. The
 * first test varies item count, number of distinct values and workers, and checks numbers, first
 * items and group order; the second numbers twice with one object to show that nothing of the
 * larger run remains.
 */
#include "mesh/numbering.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

namespace mesh {
namespace {

// Items are small integers, many repeated; multiples of 7 are left out. A
// weak hash (value modulo 97) puts unequal items into the same shard and
// the same probe chains.
struct Items {
  std::vector<uint32_t> Value;
  // The fixed seed gives the same values on each run, and the unsigned arithmetic wraps by
  // definition. The low 8 bits are dropped because in such a generator they repeat after short
  // cycles.
  explicit Items(size_t n, uint32_t distinct) {
    uint32_t seed = 99;
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      Value.push_back((seed >> 8) % distinct);
    }
  }
  // Zero counts as a multiple of 7: with 3 distinct values, only 1 and 2 are ever numbered.
  bool Kept(size_t i) const { return Value[i] % 7 != 0; }
};

TEST(FirstAppearance, NumbersAsOneOrderedPassWhateverTheWorkers) {
  // 0 items make no chunk, 8193 is one more than a chunk holds and leaves a single item in the
  // second, and 100000 fill 12 chunks and part of a 13th.
  for (size_t n : {size_t{0}, size_t{1}, size_t{8193}, size_t{100000}}) {
    for (uint32_t distinct : {3u, 5000u, 1000000u}) {
      Items it(n, distinct);
      // The ordered pass.
      std::map<uint32_t, uint32_t> seen;
      std::vector<uint32_t> want(n, FirstAppearance<uint32_t>::kNone), wantFirsts;
      for (size_t i = 0; i < n; ++i) {
        if (!it.Kept(i)) continue;
        // The size is read before the insertion, so a new value gets the next unused number; for a
        // known value emplace changes nothing and returns the earlier entry.
        auto [at, fresh] = seen.emplace(it.Value[i], static_cast<uint32_t>(seen.size()));
        if (fresh) wantFirsts.push_back(static_cast<uint32_t>(i));
        want[i] = at->second;
      }
      for (int workers : {1, 3, 0}) {
        SCOPED_TRACE(testing::Message()
                     << n << " items, " << distinct << " values, " << workers << " workers");
        FirstAppearance<uint32_t> f;
        f.Number(
            n, workers,
            [&](size_t i) -> std::optional<uint32_t> {
              if (!it.Kept(i)) return std::nullopt;
              return it.Value[i];
            },
            [](uint32_t v) { return uint64_t(v % 97) * 0x9E3779B97F4A7C15ull; });
        // Stops the test on a mismatch, since the lists below are sized by f.Count() and indexed
        // with the expected numbers.
        ASSERT_EQ(f.Count(), wantFirsts.size());
        EXPECT_EQ(f.Firsts(), wantFirsts);
        std::vector<uint32_t> got(n);
        for (size_t i = 0; i < n; ++i) got[i] = f.Of(i);
        EXPECT_EQ(got, want);

        // Every kept item once, each number's items in ascending order.
        std::mutex mu;
        // The lock only protects the shared lists, as different numbers may arrive on different
        // threads. It doesn't order anything: the ascending order within a number has to come from
        // ForEachInGroupOrder.
        std::vector<std::vector<uint32_t>> members(f.Count());
        f.ForEachInGroupOrder(workers, [&](size_t i, uint32_t number) {
          std::lock_guard<std::mutex> lock(mu);
          members[number].push_back(static_cast<uint32_t>(i));
        });
        std::vector<std::vector<uint32_t>> wantMembers(f.Count());
        for (size_t i = 0; i < n; ++i) {
          if (want[i] != FirstAppearance<uint32_t>::kNone)
            wantMembers[want[i]].push_back(uint32_t(i));
        }
        EXPECT_EQ(members, wantMembers);
      }
    }
  }
}

TEST(FirstAppearance, ANumberingReusedForFewerItemsForgetsTheEarlierOne) {
  Items big(50000, 100), small(10, 100);
  FirstAppearance<uint32_t> f;
  auto number = [&](const Items& it) {
    f.Number(
        it.Value.size(), 0, [&](size_t i) -> std::optional<uint32_t> { return it.Value[i]; },
        [](uint32_t v) { return uint64_t(v) * 0x9E3779B97F4A7C15ull; });
  };
  // The larger run goes first, so the second one works in arrays that are already big enough and
  // still hold old values past its ten items.
  number(big);
  number(small);
  std::map<uint32_t, uint32_t> seen;
  for (size_t i = 0; i < small.Value.size(); ++i) {
    auto at = seen.emplace(small.Value[i], static_cast<uint32_t>(seen.size())).first;
    EXPECT_EQ(f.Of(i), at->second);
  }
  // A count left over from the first run would show here, as ten items can have at most ten
  // numbers.
  EXPECT_EQ(f.Count(), seen.size());
}

}  // namespace
}  // namespace mesh
