/*
 * Tracks a run of up to seven steps and turns its state into what the interface shows: a title, a
 * row per step, an overall progress and the elapsed time. A run is made by newJob, moved on by set
 * and ended by finish or fail, which both go through set so that the last step's time is booked.
 * Those times later decide whether a step reads as done or not needed and whether a file counts as
 * saved. Methods ending in Locked take no lock themselves; saved and failed hold mu around them.
 */
#include "ui/workspace/job/job.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "core/text.h"

namespace ui {

using clock = job::clock;

std::array<jobStepDef, 7> jobStepDefs(int kind) {
  // Label, weight in the overall progress and typical seconds. Cutting has 0 seconds because its
  // progress comes from the layer count, not from the clock.
  std::array<jobStepDef, 7> d{{
      {"Hollow the model, drill the holes", 0.20, 15},
      {"Place the supports", 0.20, 10},
      {"Cut the layers", 0.30, 0},
      {"Check every layer for islands", 0.15, 15},
      {"Support what starts in mid-air", 0.05, 5},
      {"Set exposures, draw the previews", 0.05, 3},
      {"Write the file", 0.10, 6},
  }};
  if (kind == jobSupports) {
    d[2].label = "Slice a quick preview";
    d[3].label = "Look for parts in mid-air";
  }
  return d;
}

std::shared_ptr<job> newJob(int kind, const std::string& name, const std::string& path,
                            const std::vector<int>& steps) {
  auto j = std::make_shared<job>();
  j->kind = kind;
  j->name = name;
  j->path = path;
  j->start = clock::now();
  j->defs = jobStepDefs(kind);
  for (int s : steps)
    if (s >= 0 && s < 7) j->use[size_t(s)] = true;
  return j;
}

void job::set(jobStep s, int p) {
  std::lock_guard lock(mu);
  const clock::time_point now = clock::now();
  // Books the time since the last call on the step being left. It adds up, so a step entered again
  // in a later round keeps its earlier time.
  if (step >= 0 && step < int(took.size()) && hasSince) took[size_t(step)] += now - since;
  step = s;
  pass = p;
  since = now;
  hasSince = true;
}

void job::finish(const std::string& m, bool w, bool cancelled) {
  set(jobFinished, 0);
  std::lock_guard lock(mu);
  done = true;
  msg = m;
  warn = w;
  cut = cancelled;
  // A run that is not a slice closes by itself when it ends cleanly; a slice, a warning or a
  // cancelled run stays open.
  if (kind != jobSlice && !w && !cancelled) closed = true;
}

void job::fail(const std::string& m) {
  {
    std::lock_guard lock(mu);
    error = true;
    // Has to be noted before finish, which moves step on to jobFinished. If no step was running,
    // the first one in use takes the blame.
    failedAt = step >= 0 && step < jobFinished ? step : -1;
    for (int i = 0; failedAt < 0 && i < jobFinished; i++)
      if (use[size_t(i)]) failedAt = i;
    if (failedAt >= 0) use[size_t(failedAt)] = true;  // its row names it
  }
  finish(m, true, false);
}

bool job::active() const {
  std::lock_guard lock(mu);
  return !closed;
}

bool job::savedLocked() const { return done && !cut && !error && took[jobWriting].count() > 0; }
bool job::failedLocked() const {
  // A slice that ended with a warning but did write its file is not a failure; for the other kinds
  // a warning is.
  return cut || error || (done && warn && (kind != jobSlice || !savedLocked()));
}
bool job::saved() const {
  std::lock_guard lock(mu);
  return savedLocked();
}
bool job::failed() const {
  std::lock_guard lock(mu);
  return failedLocked();
}

double job::overall(double layerFraction) { return overallAt(layerFraction, clock::now()); }

double job::overallAt(double layerFraction, clock::time_point now) {
  if (done) return error ? shown : 1;  // a failed run stays where it stopped
  double W = 0, B = 0;
  for (int i = 0; i < 7; i++) {
    if (!use[size_t(i)]) continue;
    W += defs[size_t(i)].weight;
    if (i < step) B += defs[size_t(i)].weight;
  }
  if (W == 0 || step < 0) return 0;
  double f = 0;
  if (step == 2) {
    f = std::clamp(layerFraction, 0.0, 1.0);
  } else if (step < jobFinished) {
    const double secs = defs[size_t(step)].secs;
    const double t = hasSince ? std::chrono::duration<double>(now - since).count() : 0;
    // Nears 90% of the step but never passes it, however long the step takes: a step of 15 typical
    // seconds stands at about 57% after 15 s.
    f = secs > 0 ? 0.9 * (1 - std::exp(-t / secs)) : 0;
  }
  const double w = step < 7 && use[size_t(step)] ? defs[size_t(step)].weight : 0;
  // Dividing by W scales to the steps in use: with only cutting (0.30) and writing (0.10), half
  // the layers give 0.15 / 0.40 = 37.5%. The maximum with shown keeps the bar from running back
  // when a later round returns to an earlier step.
  const double v = std::max((B + f * w) / W, shown);
  shown = v;
  return v;
}

static std::string lastElement(const std::string& p) {
  const size_t k = p.find_last_of("/\\");
  return k == std::string::npos ? p : p.substr(k + 1);
}

std::string job::title() const {
  if (cut) return "Cancelled";
  if (error && kind == jobSlice && failedAt == jobWriting)
    return "Could not write " + lastElement(path);
  if (error && kind == jobHollow) return "Hollowing failed";
  if (error && kind == jobSupports) return "Supports failed";
  if (failedLocked() && kind == jobSlice) return "Slicing failed";
  if (done && kind == jobSlice) return "Saved " + lastElement(path);
  if (done) return "Done, with a problem";
  if (kind == jobHollow) return "Hollowing " + name;
  if (kind == jobSupports) return "Supporting " + name;
  return "Slicing " + name;
}

job::row job::rowLocked(int i, clock::time_point now, int64_t layersDone,
                        int64_t layersTotal) const {
  row r;
  r.label = defs[size_t(i)].label;
  if (error && i == failedAt) {
    r = {4, 0xF5B45A, r.label, "failed"};
  } else if (error && failedAt >= 0 && i > failedAt) {
    r = {0, 0x8D949E, r.label, "not run"};
  } else if (i < step || (done && !cut)) {
    // A step passed without any booked time never ran, so it reads "not needed".
    const double secs = std::chrono::duration<double>(took[size_t(i)]).count();
    if (secs > 0)
      r = {2, 0x7FD6A3, r.label, core::Sprintf("%.1f s", secs)};
    else
      r = {3, 0x8D949E, r.label, "not needed"};
  } else if (i == step) {
    r.mark = 1;
    r.rgb = 0xE6E8EB;
    if (i == 2 && layersTotal > 0)
      r.right = core::Sprintf("%lld of %lld layers", (long long)layersDone, (long long)layersTotal);
    else if (i != 2)
      r.right = core::Sprintf("%.0f s",
                              hasSince ? std::chrono::duration<double>(now - since).count() : 0.0);
    if (pass > 0 && i >= 2 && i <= 4) r.label += core::Sprintf(" (round %d)", pass + 1);
  } else {
    r = {0, 0x8D949E, r.label, ""};
  }
  return r;
}

clock::duration job::elapsed(clock::time_point now) const {
  if (!done) return now - start;
  // After the end the booked step times are summed, so the figure stands still instead of growing
  // with the clock.
  clock::duration sum{};
  for (const auto& t : took) sum += t;
  return sum;
}

std::string fmtElapsed(std::chrono::nanoseconds d) {
  // Rounded before it is split, so 59.6 s becomes 1m0s and not 60s; negative durations show as 0s.
  // 3725 s gives 1h2m5s.
  const int64_t s =
      std::max<int64_t>(0, core::RoundToInt64(std::chrono::duration<double>(d).count()));
  const int64_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
  if (h > 0) return core::Sprintf("%lldh%lldm%llds", (long long)h, (long long)m, (long long)sec);
  if (m > 0) return core::Sprintf("%lldm%llds", (long long)m, (long long)sec);
  return core::Sprintf("%llds", (long long)sec);
}

}  // namespace ui
