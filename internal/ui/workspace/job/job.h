// The record of one preparation run: which steps the run goes through,
// which one is current, how long each took and how it ended. The run's
// background task moves the job from step to step under the job's lock; the
// interface thread finishes it and draws its window (jobwindow.h).
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "prep/prep.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/perobject.h"

namespace ui {

struct meshDoc;

// What a run does: 0 hollow (holes only), 1 supports (prepare), 2 slice (save).
enum jobKind : int { jobHollow = 0, jobSupports = 1, jobSlice = 2 };

// −1 before the first step, 0..6 the steps, 7 finished.
using jobStep = int;
inline constexpr jobStep jobWriting = 6, jobFinished = 7;

struct jobStepDef {
  std::string label;
  double weight = 0;  // share of the overall bar
  double secs = 0;    // expected duration, animates a step without progress
};

// The seven steps of a job of the kind.
std::array<jobStepDef, 7> jobStepDefs(int kind);

struct job {
  using clock = std::chrono::steady_clock;

  mutable std::mutex mu;  // guards every other field
  int kind = jobSupports;
  std::string name;  // the object's file name
  std::string path;  // the save path; empty for runs that write no file
  clock::time_point start{};
  std::array<bool, 7> use{};
  std::array<jobStepDef, 7> defs{};
  jobStep step = -1;
  int pass = 0;
  clock::time_point since{};  // when the current step began
  bool hasSince = false;
  std::array<clock::duration, 8> took{};
  double shown = 0;  // the overall progress last returned; never decreases
  bool done = false;
  std::string msg;
  bool warn = false;
  bool cut = false;  // cancelled
  int islands = 0;   // islands left in the written file
  std::string note;  // why a fix asked for from the finished window wrote nothing
  bool closed = false;
  bool error = false;  // the run failed, or was refused before it began
  int failedAt = -1;   // the step the run failed in; -1 when none had begun

  // Moves to a step and pass, adding the time of the current step to it.
  void set(jobStep s, int pass);
  // The step callback of a plan: preparation step n is job step n.
  void onStep(prep::Step s, int pass) { set(static_cast<jobStep>(s), pass); }
  // Ends the job; a quiet hollow or supports job closes at once.
  void finish(const std::string& msg, bool warn, bool cancelled);
  // Ends the job with an error: the step in flight is the one that failed
  // (before the first step, the first one the run was to go through), the
  // steps after it did not run, and the window shows it with the message.
  void fail(const std::string& msg);
  bool active() const;
  bool saved() const;
  bool failed() const;

  // The following are called with mu held.
  bool savedLocked() const;
  bool failedLocked() const;
  // Overall progress in [0, 1], given the fraction of layers sliced.
  double overall(double layerFraction);
  double overallAt(double layerFraction, clock::time_point now);
  std::string title() const;
  // The row of a step in the window, given the layers sliced so far.
  struct row {
    int mark = 0;      // a stepMark kind
    unsigned rgb = 0;  // 0xRRGGBB
    std::string label, right;
  };
  row rowLocked(int step, clock::time_point now, int64_t layersDone, int64_t layersTotal) const;
  // Whole seconds run so far (since start while running, the steps' sum once
  // done).
  clock::duration elapsed(clock::time_point now) const;
};

std::shared_ptr<job> newJob(int kind, const std::string& name, const std::string& path,
                            const std::vector<int>& steps);

// The job room's part of the workspace: the job each object's job window
// shows (none before its first run).
struct jobState final : roomState {
  perObject<std::shared_ptr<job>> shown;
};
// The job of an object's job window.
std::shared_ptr<job>& jobOf(App& app, const meshDoc& d);
std::shared_ptr<job> jobOf(const App& app, const meshDoc& d);

// Time as "%dh%dm%ds", larger units only when reached: 0s, 59s, 2m0s, 1h0m5s.
std::string fmtElapsed(std::chrono::nanoseconds d);

}  // namespace ui
