#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include "core/bytes.h"
#include "core/file.h"
#include "core/money.h"
#include "core/parallel.h"
#include "core/paths.h"
#include "core/result.h"
#include "core/tempfiles.h"
#include "core/testdir.h"
#include "core/text.h"

namespace core {
namespace {

TEST(Text, FormatGIsShortestRoundTripWithExponentOutsideMinus4To6) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {0.05, "0.05"},
      {2.5, "2.5"},
      {100000, "100000"},
      {1e6, "1e+06"},
      {1.5e-5, "1.5e-05"},
      {0.0001, "0.0001"},
      {-3.25, "-3.25"},
      {123456.5, "123456.5"},
      {1234567, "1.234567e+06"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatG(c.v), c.want) << c.v;
}

TEST(Text, QuoteEscapesQuotesBackslashesAndControls) {
  EXPECT_EQ(Quote("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"");
  EXPECT_EQ(Quote("\x01"), "\"\\x01\"");
  EXPECT_EQ(Quote("€"), "\"€\"");
}

TEST(Text, RoundingClampsNonFiniteValues) {
  EXPECT_EQ(RoundToInt64(2.5), 3);
  EXPECT_EQ(RoundToInt64(-2.5), -3);
  EXPECT_EQ(RoundToInt64(std::nan("")), 0);
  EXPECT_EQ(RoundToInt64(1e300), INT64_MAX);
  EXPECT_EQ(RoundClamp(std::nan(""), 1, 9), 1);
  EXPECT_EQ(RoundClamp(42, 1, 9), 9);
}

TEST(Money, ReadsTheSameForEveryCurrencySpellingAndNeverShowsNothingAsZero) {
  const struct {
    const char* currency;
    double amount;
    const char* want;
  } cases[] = {
      {"€", 0.03, "€0.03"},      {"EUR", 0.374, "€0.37"},
      {" EUR ", 12.5, "€12.50"}, {"$", 1, "$1.00"},
      {"USD", 1.005, "$1.00"},   {"CHF", 0.37, "CHF 0.37"},
      {"", 0.37, "0.37"},        {"  ", 2, "2.00"},
      {"€", 0.004, "< €0.01"},   {"CHF", 0.001, "< CHF 0.01"},
      {"€", 0.005, "€0.01"},     {"€", 0, "€0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMoney(c.amount, c.currency), c.want) << c.currency;
}

TEST(Result, PrefixKeepsKind) {
  Result<int> r = Cancelled();
  auto p = std::move(r).Prefixed("pm7");
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().Message(), "pm7: cancelled");
  EXPECT_TRUE(p.error().IsCancelled());
}

TEST(Parallel, EveryIndexRunsOnceWithAnyWorkerCount) {
  for (int workers : {1, 3, 0}) {
    std::vector<std::atomic<int>> hits(1000);
    Status s = ParallelFor(1000, workers, {}, [&](int64_t i) { hits[i]++; });
    ASSERT_TRUE(s.ok());
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
  }
}

// Chunks cover [0, n) once each, numbered in order, the last one short.
TEST(Parallel, ChunksCoverTheRangeOnce) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{64}, size_t{1000}}) {
    std::vector<std::atomic<int>> hits(n);
    std::vector<std::pair<size_t, size_t>> seen(size_t(ChunkCount(n, 64)));
    ParallelForChunks(n, 64, 3, [&](size_t c, size_t b, size_t e) {
      seen[c] = {b, e};
      for (size_t i = b; i < e; ++i) hits[i]++;
    });
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
    for (size_t c = 0; c < seen.size(); ++c) {
      EXPECT_EQ(seen[c].first, c * 64);
      EXPECT_EQ(seen[c].second, std::min(n, c * 64 + 64));
    }
  }
}

TEST(Parallel, FirstErrorStopsAndIsReturned) {
  std::atomic<int> ran{0};
  Status s = ParallelFor(100000, 4, {}, [&](int64_t i) -> Status {
    ran++;
    if (i == 10) return Error("boom");
    // Slow enough that the others cannot finish every index while the
    // failing one is descheduled on a busy machine.
    std::this_thread::sleep_for(std::chrono::microseconds(10));
    return Ok();
  });
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "boom");
  EXPECT_LT(ran.load(), 100000);
}

TEST(Parallel, StopRequestGivesCancellation) {
  std::stop_source src;
  src.request_stop();
  Status s = ParallelFor(10, 2, src.get_token(), [](int64_t) {});
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.error().IsCancelled());
}

// Each worker's scratch is its own: a scratch is never used by two threads at
// once, there are no more scratch values than threads, and errors and stop
// requests end the loop as they do without scratch.
TEST(Parallel, ScratchBelongsToOneWorkerAndIsReused) {
  struct Scratch {
    std::atomic<int> inUse{0};
    int64_t uses = 0;
    std::vector<int> buffer;
  };
  for (int workers : {1, 3, 0}) {
    std::vector<std::atomic<int>> hits(5000);
    std::atomic<int64_t> overlaps{0};
    std::mutex mu;
    std::set<const Scratch*> seen;
    Status s = ParallelForScratch<Scratch>(5000, workers, {}, [&](int64_t i, Scratch& w) {
      if (w.inUse.fetch_add(1) != 0) overlaps++;
      w.buffer.assign(16, static_cast<int>(i));
      hits[i]++;
      w.uses++;
      {
        std::lock_guard<std::mutex> lock(mu);
        seen.insert(&w);
      }
      w.inUse.fetch_sub(1);
    });
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_LE(seen.size(), static_cast<size_t>(LoopWorkers(5000, workers)));
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
  }
  EXPECT_EQ(LoopWorkers(3, 8), 3);
  EXPECT_EQ(LoopWorkers(0, 8), 1);
  EXPECT_EQ(LoopWorkers(100, 0), std::min(100, Workers()));

  Status failed = ParallelForScratch<std::vector<int>>(
      100000, 4, {}, [](int64_t i, std::vector<int>&) -> Status {
        return i == 10 ? Status(Error("boom")) : Ok();
      });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Message(), "boom");
  std::stop_source src;
  src.request_stop();
  Status stopped = ParallelForScratch<std::vector<int>>(10, 2, src.get_token(),
                                                        [](int64_t, std::vector<int>&) {});
  ASSERT_FALSE(stopped.ok());
  EXPECT_TRUE(stopped.error().IsCancelled());
}

// Loops share the process's threads: loops inside loops and loops started
// from several threads at once all finish, every index once.
TEST(Parallel, NestedAndConcurrentLoopsAllFinish) {
  constexpr int kCallers = 4, kOuter = 40, kInner = 50;
  std::vector<std::atomic<int>> hits(kCallers * kOuter * kInner);
  std::vector<Status> results(kCallers);
  {
    std::vector<std::jthread> callers;
    for (int c = 0; c < kCallers; ++c) {
      callers.emplace_back([&, c] {
        results[size_t(c)] = ParallelFor(kOuter, 0, {}, [&](int64_t o) -> Status {
          return ParallelFor(kInner, 3, {},
                             [&](int64_t i) { hits[size_t((c * kOuter + o) * kInner + i)]++; });
        });
      });
    }
  }
  for (const Status& s : results) EXPECT_TRUE(s.ok());
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

// Idle work runs on threads no loop needs, each index at most once, never
// on the caller; loops started meanwhile finish as usual; after Stop no
// index runs.
TEST(Parallel, BackgroundWorkRunsBesideLoopsAndStops) {
  if (Workers() < 2) GTEST_SKIP() << "idle work needs a second thread";
  constexpr int64_t kN = 2000;
  std::vector<std::atomic<int>> ran(kN);
  std::atomic<int64_t> count{0};
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> onCaller{false};
  BackgroundWork idle(kN, [&](int64_t i) {
    if (std::this_thread::get_id() == caller) onCaller = true;
    ran[size_t(i)]++;
    count++;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  });
  std::vector<std::atomic<int>> hits(5000);
  ASSERT_TRUE(ParallelFor(5000, 0, {}, [&](int64_t i) { hits[size_t(i)]++; }).ok());
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (count.load() < 10 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(count.load(), 10);
  idle.Stop();
  const int64_t stopped = count.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(count.load(), stopped);
  for (auto& r : ran) EXPECT_LE(r.load(), 1);
  EXPECT_FALSE(onCaller.load());

  // Work wanted now is done whole by the pool threads alone.
  std::vector<std::atomic<int>> now(300);
  std::atomic<int64_t> done{0};
  BackgroundWork eager(
      300,
      [&](int64_t i) {
        if (std::this_thread::get_id() == caller) onCaller = true;
        now[size_t(i)]++;
        done++;
      },
      BackgroundWork::When::Now);
  while (done.load() < 300 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  eager.Stop();
  for (auto& r : now) EXPECT_EQ(r.load(), 1);
  EXPECT_FALSE(onCaller.load());
}

// fn that throws std::bad_alloc only on pool threads: the calling thread's
// share waits (up to a limit) until a pool thread has taken an index, so
// that the failure really comes from one.
struct poolThrower {
  std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> poolRan{false};
  void operator()() {
    if (std::this_thread::get_id() != caller) {
      poolRan = true;
      throw std::bad_alloc();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!poolRan && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  }
};

// Out of memory on a pool thread, in each kind of loop (a loop inside a
// loop included): the caller gets the exception once every worker has
// left, the process lives on, and the pool serves the next loops.
TEST(Parallel, AnExceptionOnAPoolThreadReachesTheCallerOfTheLoop) {
  if (Workers() < 2) GTEST_SKIP() << "needs a pool thread";
  struct Case {
    const char* name;
    std::function<void(poolThrower&)> loop;
  } cases[] = {
      {"ParallelFor",
       [](poolThrower& t) { (void)ParallelFor(1000, 0, {}, [&](int64_t) { t(); }); }},
      {"ParallelForScratch",
       [](poolThrower& t) {
         (void)ParallelForScratch<std::vector<int>>(1000, 0, {},
                                                    [&](int64_t, std::vector<int>&) { t(); });
       }},
      {"ParallelForChunks",
       [](poolThrower& t) { ParallelForChunks(1000, 1, 0, [&](size_t, size_t, size_t) { t(); }); }},
      {"a loop inside a loop",
       [](poolThrower& t) {
         (void)ParallelFor(
             4, 0, {}, [&](int64_t) { return ParallelFor(1000, 0, {}, [&](int64_t) { t(); }); });
       }},
      // The caller's share sees the stop (the loop's first failure is then
      // the cancellation) before the pool thread throws: the exception
      // still reaches the caller.
      {"a stop request just before",
       [](poolThrower& t) {
         std::stop_source stop;
         (void)ParallelFor(1000, 0, stop.get_token(), [&](int64_t) {
           if (std::this_thread::get_id() != t.caller) {
             stop.request_stop();
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
           }
           t();
         });
       }},
  };
  for (const Case& c : cases) {
    poolThrower t;
    EXPECT_THROW(c.loop(t), std::bad_alloc) << c.name;
    EXPECT_TRUE(t.poolRan) << c.name;
  }
  std::vector<std::atomic<int>> hits(3000);
  ASSERT_TRUE(ParallelFor(3000, 0, {}, [&](int64_t i) { hits[size_t(i)]++; }).ok());
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

// Background work runs on pool threads only: its exception ends it and
// Stop hands it to the owner, once; the destructor of failed work drops it.
TEST(Parallel, AnExceptionOfBackgroundWorkIsRethrownByStop) {
  if (Workers() < 2) GTEST_SKIP() << "background work needs a pool thread";
  std::atomic<int> ran{0};
  auto thrower = [&](int64_t) {
    ran++;
    throw std::bad_alloc();
  };
  auto waitForARun = [&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ran.load() == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  {
    BackgroundWork work(100, thrower, BackgroundWork::When::Now);
    waitForARun();
    EXPECT_THROW(work.Stop(), std::bad_alloc);
    EXPECT_NO_THROW(work.Stop());
  }
  EXPECT_LT(ran.load(), Workers());  // no thread took another index after its exception
  ran = 0;
  {
    BackgroundWork dropped(100, thrower, BackgroundWork::When::Now);
    waitForARun();
  }
  EXPECT_LT(ran.load(), Workers());
}

TEST(Progress, FractionIsZeroWithoutTotal) {
  Progress p;
  EXPECT_EQ(p.Fraction(), 0);
  p.Reset(4);
  p.Add(1);
  EXPECT_DOUBLE_EQ(p.Fraction(), 0.25);
}

TEST(Paths, ARelativeXDGFolderIsIgnoredAndAMissingHomeIsAnError) {
  const char* oldX = std::getenv("XDG_CONFIG_HOME");
  const char* oldH = std::getenv("HOME");
  std::string keepX = oldX ? oldX : "", keepH = oldH ? oldH : "";
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    const char* want;  // nullptr: an error
  } cases[] = {
      {"/abs/config", "/home/u", "/abs/config/Quillomer"},
      {"relative/config", "/home/u", "/home/u/.config/Quillomer"},
      {"", "/home/u", "/home/u/.config/Quillomer"},
      {"relative", nullptr, nullptr},
      {nullptr, nullptr, nullptr},
      {nullptr, "not/absolute", nullptr},
      {"/abs/config", nullptr, "/abs/config/Quillomer"},
  };
  for (const Case& c : cases) {
    c.xdg ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    auto d = AppConfigDir();
    if (c.want == nullptr) {
      EXPECT_FALSE(d.ok()) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    } else {
      ASSERT_TRUE(d.ok()) << d.error().Message();
      EXPECT_EQ(d->string(), c.want);
    }
  }
  oldX ? ::setenv("XDG_CONFIG_HOME", keepX.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  oldH ? ::setenv("HOME", keepH.c_str(), 1) : ::unsetenv("HOME");
}

TEST(ByteReader, RefusesReadsPastTheEnd) {
  std::string data("\x01\x02\x03", 3);
  ByteReader r(data);
  uint16_t v;
  ASSERT_TRUE(r.U16(v));
  EXPECT_EQ(v, 0x0201);
  uint32_t w;
  EXPECT_FALSE(r.U32(w));
  EXPECT_EQ(r.Pos(), 2u);
  EXPECT_FALSE(r.Seek(4));
}

}  // namespace
}  // namespace core

#include "core/base64.h"

namespace core {
namespace {

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
  struct Case {
    std::string in, want;
  } cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.in), c.want);
    EXPECT_EQ(Base64Decode(c.want), c.in);
  }
  EXPECT_FALSE(Base64Decode("Zm9").has_value());
  EXPECT_FALSE(Base64Decode("Zm9*").has_value());
}

}  // namespace
}  // namespace core
