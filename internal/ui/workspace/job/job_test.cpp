#include "ui/workspace/job/job.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ui {
namespace {

using namespace std::chrono_literals;

TEST(Job, StepTableRelabelsThePreviewStepsOfASupportsJob) {
  const auto slice = jobStepDefs(jobSlice), sup = jobStepDefs(jobSupports);
  EXPECT_EQ(slice[2].label, "Cut the layers");
  EXPECT_EQ(sup[2].label, "Slice a quick preview");
  EXPECT_EQ(sup[3].label, "Look for parts in mid-air");
  double w = 0;
  for (const auto& d : slice) w += d.weight;
  EXPECT_NEAR(w, 1.05, 1e-12);
}

TEST(Job, QuietHollowAndSupportsJobsCloseAtOnceOthersStay) {
  struct Case {
    int kind;
    bool warn, cut, closed;
  } cases[] = {
      {jobSupports, false, false, true}, {jobHollow, false, false, true},
      {jobSupports, true, false, false}, {jobSupports, false, true, false},
      {jobSlice, false, false, false},
  };
  for (const Case& c : cases) {
    auto j = newJob(c.kind, "m.stl", "", {});
    j->finish("x", c.warn, c.cut);
    EXPECT_EQ(!j->active(), c.closed) << c.kind << c.warn << c.cut;
  }
}

TEST(Job, SavedNeedsTimeInTheWritingStepAndFailedFollowsIt) {
  auto wrote = newJob(jobSlice, "m.stl", "/t/m.pm7", {2, 3, 4, 5, 6});
  wrote->set(2, 0);
  wrote->set(6, 0);
  std::this_thread::sleep_for(2ms);
  wrote->finish("islands left", true, false);
  EXPECT_TRUE(wrote->saved());
  EXPECT_FALSE(wrote->failed());
  {
    std::lock_guard l(wrote->mu);
    EXPECT_EQ(wrote->title(), "Saved m.pm7");
  }

  auto broke = newJob(jobSlice, "m.stl", "/t/m.pm7", {2, 3, 4, 5, 6});
  broke->set(2, 0);
  broke->finish("slicing: boom", true, false);
  EXPECT_FALSE(broke->saved());
  EXPECT_TRUE(broke->failed());
  {
    std::lock_guard l(broke->mu);
    EXPECT_EQ(broke->title(), "Slicing failed");
  }

  auto cut = newJob(jobSlice, "m.stl", "/t/m.pm7", {2, 3, 4, 5, 6});
  cut->set(3, 0);
  cut->finish("Cancelled.", false, true);
  EXPECT_TRUE(cut->failed());
  std::lock_guard l(cut->mu);
  EXPECT_EQ(cut->title(), "Cancelled");
  EXPECT_GT(cut->took[3].count(), 0);
  EXPECT_EQ(cut->took[4].count(), 0);
}

// The rows of a job's window, as (label, right text) pairs of the used steps.
std::vector<std::pair<std::string, std::string>> rowsOf(job& j) {
  std::lock_guard l(j.mu);
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < 7; i++)
    if (j.use[size_t(i)]) {
      const job::row r = j.rowLocked(i, job::clock::now(), 0, 0);
      out.emplace_back(r.label, r.right);
    }
  return out;
}

TEST(Job, AFailedRunNamesTheStepThatFailedAndStopsItsBarThere) {
  using rows = std::vector<std::pair<std::string, std::string>>;
  // A write that failed: the steps before it ran, the write is named.
  auto write = newJob(jobSlice, "m.stl", "/t/m.pm7", {2, 3, 4, 5, 6});
  write->set(2, 0);
  std::this_thread::sleep_for(2ms);
  write->set(jobWriting, 0);
  write->fail("writing /t/m.pm7: disk full");
  EXPECT_FALSE(write->saved());
  EXPECT_TRUE(write->failed());
  EXPECT_TRUE(write->active());
  {
    std::lock_guard l(write->mu);
    EXPECT_EQ(write->title(), "Could not write m.pm7");
    EXPECT_EQ(write->failedAt, jobWriting);
    EXPECT_EQ(write->msg, "writing /t/m.pm7: disk full");
    EXPECT_LT(write->overallAt(0, job::clock::now()), 1);  // not a full bar
    EXPECT_EQ(write->rowLocked(6, job::clock::now(), 0, 0).mark, 4);
  }
  const rows w = rowsOf(*write);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_NE(w[0].second, "not needed");  // slicing ran
  EXPECT_EQ(w[4], (std::pair<std::string, std::string>{"Write the file", "failed"}));

  // A supports run refused before its first step (the model off the
  // plate): the first step it was to take is the one named, the rest did
  // not run; none reads "not needed".
  auto off = newJob(jobSupports, "m.stl", "", {1, 2, 3, 4});
  off->fail("the model (20×20×10 mm) does not fit on the Anycubic Photon Mono M7 at this position");
  EXPECT_TRUE(off->active());  // shown although it had no time
  {
    std::lock_guard l(off->mu);
    EXPECT_EQ(off->title(), "Supports failed");
    EXPECT_EQ(off->overallAt(0, job::clock::now()), 0);
  }
  EXPECT_EQ(rowsOf(*off), (rows{{"Place the supports", "failed"},
                                {"Slice a quick preview", "not run"},
                                {"Look for parts in mid-air", "not run"},
                                {"Support what starts in mid-air", "not run"}}));

  // Failing in the middle: the finished steps keep their times.
  auto mid = newJob(jobHollow, "m.stl", "", {0});
  mid->set(0, 0);
  mid->fail("hollowing: too many voxels");
  {
    std::lock_guard l(mid->mu);
    EXPECT_EQ(mid->title(), "Hollowing failed");
  }
  EXPECT_EQ(rowsOf(*mid), (rows{{"Hollow the model, drill the holes", "failed"}}));

  // A refusal with no steps at all still shows its window with the reason.
  auto refused = newJob(jobSlice, "m.stl", "/t/m.pm7", {});
  refused->fail("Objects 1 and 2 overlap: arrange them first (Move > Arrange).");
  EXPECT_TRUE(refused->active());
  EXPECT_TRUE(rowsOf(*refused).empty());
  std::lock_guard l(refused->mu);
  EXPECT_EQ(refused->title(), "Slicing failed");
}

TEST(Job, RunningTitlesNameTheModel) {
  const char* want[] = {"Hollowing m.stl", "Supporting m.stl", "Slicing m.stl"};
  for (int k = 0; k < 3; k++) {
    auto j = newJob(k, "m.stl", "", {});
    std::lock_guard l(j->mu);
    EXPECT_EQ(j->title(), want[k]);
  }
}

TEST(Job, OverallFollowsLayersCreepsAndNeverMovesBack) {
  auto j = newJob(jobSlice, "m", "p", {2, 3, 4, 5, 6});
  std::lock_guard l(j->mu);
  const auto t0 = job::clock::now();
  EXPECT_EQ(j->overallAt(0.5, t0), 0);  // no step yet
  j->step = 2;
  j->since = t0;
  j->hasSince = true;
  // W = 0.30 + 0.15 + 0.05 + 0.05 + 0.10 = 0.65
  EXPECT_NEAR(j->overallAt(0.5, t0), 0.15 / 0.65, 1e-9);
  // Step 3 begins: B = 0.30; its own fraction starts at 0, but the bar
  // keeps what it showed.
  j->step = 3;
  EXPECT_NEAR(j->overallAt(0, t0), 0.30 / 0.65, 1e-9);
  j->shown = 0.9;
  EXPECT_NEAR(j->overallAt(0, t0), 0.9, 1e-12);
  j->shown = 0;
  // After a long time the step creeps to 90 % of its share, not beyond.
  EXPECT_NEAR(j->overallAt(0, t0 + 1000s), (0.30 + 0.9 * 0.15) / 0.65, 1e-9);
  j->done = true;
  EXPECT_EQ(j->overallAt(0, t0), 1);
}

TEST(Job, ElapsedTimeWritesEverySmallerUnitOnceALargerOneShows) {
  struct Case {
    std::chrono::nanoseconds d;
    const char* want;
  } cases[] = {{0s, "0s"}, {59s, "59s"}, {120s, "2m0s"}, {3605s, "1h0m5s"}, {1499ms, "1s"}};
  for (const Case& c : cases) EXPECT_EQ(fmtElapsed(c.d), c.want);
}

TEST(Job, StepCallbackMapsPreparationStepsOntoJobSteps) {
  auto j = newJob(jobSupports, "m", "", {0, 1, 2, 3, 4});
  j->onStep(prep::StepFix, 1);
  std::lock_guard l(j->mu);
  EXPECT_EQ(j->step, 4);
  EXPECT_EQ(j->pass, 1);
}

}  // namespace
}  // namespace ui
