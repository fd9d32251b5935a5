// The prepare job driver: background tasks work only on what the interface
// thread handed over; everything they change reaches the state through the
// queue, checked against the run's generation first.
#include "ui/workspace/job/run.h"

#include <chrono>
#include <cstdlib>
#include <stop_token>

#include "core/text.h"
#include "ui/shell/app.h"
#include "ui/shell/filebrowser.h"
#include "ui/shell/modal.h"
#include "ui/shell/start.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/runreport.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/transform.h"

namespace ui {
namespace {

using steady = std::chrono::steady_clock;

std::string lastElement(const std::string& p) {
  const size_t k = p.find_last_of("/\\");
  return k == std::string::npos ? p : p.substr(k + 1);
}

// What a run hands to its background task.
struct runInput {
  std::shared_ptr<const prep::Prepared> reuse;
  prep::Plan plan;
  modelBuilder model;
  std::stop_source stop;
  std::string path;
  std::weak_ptr<meshDoc> doc;
  int gen = 0;
  std::vector<other> others;
  std::shared_ptr<job> j;
  std::string key;
  std::shared_ptr<core::Progress> prog;
};

// What it hands back.
struct runOutput {
  core::Status st = core::Ok();
  std::shared_ptr<prep::Prepared> res;  // the object (for a save run, the whole plate)
  std::optional<pm7::Job> written;
  double secs = 0;
};

// Posts a stage change that applies only while the run is the latest.
void postStage(App* a, const std::weak_ptr<meshDoc>& w, int gen, const char* stage) {
  a->Post([w, gen, stage] {
    if (auto d = w.lock(); d && d->pp.gen == gen) d->pp.stage = stage;
  });
}

// Prepares one object, or copies its reusable result with the run's
// slicing settings.
core::Result<prep::Prepared> prepareOne(std::stop_token stop, const obj& o) {
  if (o.res) {
    prep::Prepared r = *o.res;
    r.Settings = o.plan.Settings;
    r.Split = o.plan.Split;
    r.Resin = o.plan.Resin;
    return r;
  }
  prep::Plan p = o.plan;
  p.Model = o.model();
  return prep::Prepare(stop, p);
}

runOutput runTask(App* a, runInput& in) {
  const steady::time_point t0 = steady::now();
  runOutput out;
  const std::stop_token stop = in.stop.get_token();
  const bool save = !in.path.empty();
  auto fail = [&](core::Status st) {
    out.st = std::move(st);
    out.secs = std::chrono::duration<double>(steady::now() - t0).count();
    return std::move(out);
  };

  core::Result<prep::Prepared> r = prepareOne(stop, obj{in.plan, in.model, in.reuse});
  if (!r) return fail(r.error());
  if (!in.reuse && r->Sup && !save) {
    postStage(a, in.doc, in.gen, "supporting islands");
    core::Result<int64_t> left = r->SettleIslands(stop, 2, 4, in.prog.get());
    if (!left) return fail(left.error());
  }
  if (save) {
    prep::Prepared plate = *r;
    for (const other& o : in.others) {
      core::Result<prep::Prepared> po = prepareOne(stop, o);
      if (!po) return fail(po.error());
      po->OnStep = nullptr;
      plate.Others.push_back(std::move(*po));
    }
    std::shared_ptr<job> j = in.j;
    plate.OnStep = [j](prep::Step s, int pass) { j->onStep(s, pass); };
    postStage(a, in.doc, in.gen, "slicing");
    core::Result<pm7::Job> sliced = plate.Slice(stop, in.prog.get());
    if (!sliced) return fail(sliced.error());
    postStage(a, in.doc, in.gen, "writing");
    in.j->set(jobWriting, 0);
    core::Status w = prep::WriteFile(in.path, *sliced);
    if (!w.ok()) return fail(w);
    out.res = std::make_shared<prep::Prepared>(std::move(plate));
    out.written = std::move(*sliced);
  } else {
    out.res = std::make_shared<prep::Prepared>(std::move(*r));
  }
  out.secs = std::chrono::duration<double>(steady::now() - t0).count();
  return out;
}

// The completion of a run, on the interface thread.
void runDone(App& app, const runInput& in, runOutput out) {
  std::shared_ptr<meshDoc> d = in.doc.lock();
  if (!d || !onPlate(app, d.get()) || d->pp.gen != in.gen) return;
  prepState& pp = d->pp;
  pp.busy = false;
  pp.cancel = nullptr;
  if (out.res) out.res->OnStep = nullptr;
  const bool cancelled = in.stop.stop_requested();
  if (!out.st.ok()) {
    if (cancelled) {
      pp.msg = "Cancelled.";
      pp.warn = false;
    } else {
      pp.msg = out.st.error().Message();
      pp.warn = true;
    }
    // The window names the step that failed; a file that could not be
    // written was not saved and offers nothing to open.
    if (cancelled)
      in.j->finish(pp.msg, pp.warn, true);
    else
      in.j->fail(pp.msg);
    return;
  }
  std::shared_ptr<prep::Prepared> res = out.res;
  if (!in.path.empty()) {
    res = std::make_shared<prep::Prepared>(*out.res);
    res->Others.clear();
  }
  pp.res = res;
  pp.resKey = in.key;
  pp.resNoSup = in.plan.NoSupport;
  pp.resGen++;
  placePrepared(*d, *res);
  {
    const std::string u = unanchored(res.get());
    if (!u.empty() && !out.written) {
      pp.msg = u;
      pp.warn = true;
    }
    if (out.written) {
      pp.saved = in.path;
      const analysis::Stats* stats = out.res->Stats ? &*out.res->Stats : nullptr;
      auto [text, warn] = sliceReport(in.path, *out.written, stats, out.secs);
      if (stats) {
        std::lock_guard l(in.j->mu);
        in.j->islands = realIslands(*stats);
      }
      if (!in.others.empty())
        text = core::Sprintf("%d objects. ", int(in.others.size()) + 1) + text;
      pp.msg = text;
      pp.warn = warn;
    }
  }
  in.j->finish(pp.msg, pp.warn, false);
}

// A run refused before it began: the message stays under the panel and the
// job window shows it at once, where the user is looking (a save run is
// asked for from a dialog, far from the panel's foot). The run's state is
// otherwise left as it was.
void refuse(App& app, meshDoc& d, const std::string& msg, const std::string& savePath,
            bool holesOnly) {
  prepState& pp = d.pp;
  pp.msg = msg;
  pp.warn = true;
  if (pp.busy) return;  // the run in flight keeps its window
  const int kind = !savePath.empty() ? jobSlice : holesOnly ? jobHollow : jobSupports;
  std::shared_ptr<job>& j = jobOf(app, d);
  j = newJob(kind, lastElement(d.path), savePath, {});
  j->fail(msg);
}

}  // namespace

std::string sliceWaitText(const App& app) {
  const std::shared_ptr<meshDoc>& d = workOf(app).mdoc;
  if (!d || !d->pp.busy) return "";
  return "Wait until " + lastElement(d->path) + " is done (" + d->pp.stage +
         "): slicing now would cancel it.";
}

std::shared_ptr<job>& jobOf(App& app, const meshDoc& d) {
  return roomPart<jobState>(workOf(app).job).shown.of(d);
}

std::shared_ptr<job> jobOf(const App& app, const meshDoc& d) {
  const std::shared_ptr<job>* j = roomPart<jobState>(workOf(app).job).shown.find(d.id);
  return j ? *j : nullptr;
}

void prepare(App& app, const std::shared_ptr<meshDoc>& d, const std::string& savePath,
             bool holesOnly) {
  if (!d) return;
  prepState& pp = d->pp;
  prepSync(app, *d);
  auto pl = plan(app, *d);
  if (!pl) {
    refuse(app, *d, pl.error().Message(), savePath, holesOnly);
    return;
  }
  const bool save = !savePath.empty();
  std::vector<other> others;
  if (save) {
    // The whole plate prints with the selected object's settings.
    if (core::Status printable = prep::CheckPrintable(pl->first.Settings); !printable.ok()) {
      refuse(app, *d, printable.error().Message(), savePath, holesOnly);
      return;
    }
    const auto pairs = overlapping(app);
    if (!pairs.empty()) {
      refuse(app, *d,
             core::Sprintf("Objects %d and %d overlap: arrange them first (Move > Arrange).",
                           pairs.front().first + 1, pairs.front().second + 1),
             savePath, holesOnly);
      return;
    }
    for (const std::shared_ptr<meshDoc>& o : workOf(app).plate) {
      if (!o || o == d) continue;
      prepSync(app, *o);
      auto op = plan(app, *o);
      if (!op) {
        refuse(app, *d, op.error().Message(), savePath, holesOnly);
        return;
      }
      other rec{std::move(op->first), std::move(op->second), nullptr};
      if (o->pp.res && !o->pp.resNoSup && o->pp.resKey == prepKey(app, *o)) rec.res = o->pp.res;
      others.push_back(std::move(rec));
    }
  }
  runInput in;
  in.plan = std::move(pl->first);
  in.model = std::move(pl->second);
  in.plan.NoSupport = holesOnly && !save;

  if (pp.cancel) pp.cancel();
  pp.gen++;
  pp.busy = true;
  pp.msg.clear();
  pp.warn = false;
  pp.saved.clear();
  pp.islandNote = -1;
  pp.stage = holesOnly && !save ? "hollowing" : "preparing";
  pp.prog->Total.store(0);

  in.key = prepKey(app, *d);
  const bool noSupRun = in.plan.NoSupport;
  if (pp.res && pp.resKey == in.key && (!pp.resNoSup || noSupRun)) in.reuse = pp.res;

  std::vector<int> steps;
  if (!in.reuse && in.plan.Hollow) steps.push_back(0);
  if (!in.reuse && in.plan.Supports && !noSupRun) steps.push_back(1);
  int kind = jobSupports;
  if (save) {
    steps.insert(steps.end(), {2, 3, 4, 5, 6});
    kind = jobSlice;
  } else if (noSupRun) {
    kind = jobHollow;
  } else if (!in.reuse && in.plan.Supports) {
    steps.insert(steps.end(), {2, 3, 4});
  }
  in.j = newJob(kind, lastElement(d->path), savePath, steps);
  jobOf(app, *d) = in.j;
  {
    std::shared_ptr<job> j = in.j;
    in.plan.OnStep = [j](prep::Step s, int pass) { j->onStep(s, pass); };
  }
  pp.prog->Done.store(0);
  pp.prog->Total.store(0);
  pp.cancel = [src = in.stop]() mutable { src.request_stop(); };

  in.path = savePath;
  in.doc = d;
  in.gen = pp.gen;
  in.others = std::move(others);
  in.prog = pp.prog;
  App* a = &app;
  auto shared = std::make_shared<runInput>(std::move(in));
  spawn(holdAll({app.tasks}), [a, shared] {
    runOutput out = runTask(a, *shared);
    auto o = std::make_shared<runOutput>(std::move(out));
    a->Post([a, shared, o] { runDone(*a, *shared, std::move(*o)); });
  });
}

void runPrepare(App& app, const std::shared_ptr<meshDoc>& d) { prepare(app, d, "", false); }

void sliceSave(App& app, const std::shared_ptr<meshDoc>& d) {
  if (!d) return;
  // Settings that cannot print are told before a file is asked for.
  prepSync(app, *d);
  if (core::Status printable = prep::CheckPrintable(printSettings(*d)); !printable.ok()) {
    refuse(app, *d, printable.error().Message(), defaultSlicePath(d->path), false);
    return;
  }
  App* a = &app;
  std::weak_ptr<meshDoc> w = d;
  saveFileAsk(app, "Save sliced file", defaultSlicePath(d->path), "Anycubic PM7", ".pm7",
              [a, w](const std::string& path) {
                a->Post([a, w, path] {
                  std::shared_ptr<meshDoc> doc = w.lock();
                  if (doc && workOf(*a).mdoc == doc) prepare(*a, doc, path, false);
                });
              });
}

namespace {

// Whether two results build the same support columns (a fix that added no
// column writes the same file).
bool sameSupports(const prep::Prepared& a, const prep::Prepared& b) {
  if (a.Sup.has_value() != b.Sup.has_value()) return false;
  if (!a.Sup) return true;
  const std::vector<support::Point>&pa = a.Sup->Points, &pb = b.Sup->Points;
  return pa.size() == pb.size() &&
         std::equal(pa.begin(), pa.end(), pb.begin(),
                    [](const support::Point& x, const support::Point& y) { return x.P == y.P; });
}

}  // namespace

void fixIslandsThen(App& app, const std::shared_ptr<meshDoc>& d,
                    std::function<void(bool changed)> then) {
  if (!d) return;
  prepState& pp = d->pp;
  if (!pp.res || pp.busy || pp.fixing) return;
  auto copy = std::make_shared<prep::Prepared>(*pp.res);
  copy->OnStep = nullptr;
  const std::string key = pp.resKey;
  const int gen = pp.gen;
  pp.fixing = true;
  pp.fixLeft = -1;
  App* a = &app;
  std::weak_ptr<meshDoc> w = d;
  spawn(holdAll({app.tasks}), [a, w, copy, key, gen, then] {
    auto left = std::make_shared<core::Result<int64_t>>(
        copy->SettleIslands(std::stop_token{}, 1, 4, nullptr));
    a->Post([a, w, copy, key, gen, then, left] {
      std::shared_ptr<meshDoc> doc = w.lock();
      if (!doc) return;
      prepState& p = doc->pp;
      p.fixing = false;
      if (!onPlate(*a, doc.get()) || p.gen != gen || p.resKey != key) return;
      bool changed = false;
      if (!*left) {
        p.msg = left->error().Message();
        p.warn = true;
      } else {
        changed = !sameSupports(*p.res, *copy);
        if (changed) {
          p.res = copy;
          p.resGen++;
          placePrepared(*doc, *copy);
        } else {
          // Nothing to add: the result stays, and so does the preview.
          p.fixSpent = p.resGen;
        }
        // Counted at full resolution, where specks below the smallest
        // listed island count too: said so until the layer preview's count,
        // the one every other place shows, replaces it (prepSync).
        const int64_t n = **left;
        p.fixLeft = n;
        if (n == 0) {
          p.msg = islandsLeftText(0, "");
          p.warn = false;
        } else if (!changed) {
          p.msg = islandsLeftText(n, "at full resolution");
          p.warn = true;
        } else {
          p.msg = core::Sprintf(
              "%lld island%s at full resolution still start%s in mid-air: add supports there by "
              "hand (Supports > By hand > Add), or try another orientation.",
              (long long)n, n == 1 ? "" : "s", n == 1 ? "s" : "");
          p.warn = true;
        }
        p.islandNote = p.resGen;
      }
      if (then) then(changed);
    });
  });
}

std::string islandFixSpent(const meshDoc& d) {
  const prepState& pp = d.pp;
  if (!pp.res) return "";
  if (!pp.res->Sup)
    return "Supports are off for this model, so none can be added under the islands: turn them "
           "on in Supports and generate them.";
  if (pp.fixSpent == pp.resGen)
    return "Automatic supports found nothing more to add under these islands: add supports "
           "there by hand (Supports > By hand > Add), make them denser, or try another "
           "orientation.";
  return "";
}

void supportAndSliceAgain(App& app, const std::shared_ptr<meshDoc>& d) {
  if (!d) return;
  const std::shared_ptr<job> j = jobOf(app, *d);
  if (!j || !j->saved()) return;
  const std::string path = j->path;
  App* a = &app;
  std::weak_ptr<meshDoc> wd = d;
  std::weak_ptr<job> wj = j;
  fixIslandsThen(app, d, [a, wd, wj, path](bool changed) {
    std::shared_ptr<meshDoc> dd = wd.lock();
    if (!dd) return;
    if (changed) {
      prepare(*a, dd, path, false);
      return;
    }
    // The file on disk is what the same supports would write again: say
    // why in the window the user asked from, and write nothing.
    std::shared_ptr<job> jj = wj.lock();
    if (!jj || jobOf(*a, *dd) != jj) return;
    std::lock_guard l(jj->mu);
    const std::string why = islandFixSpent(*dd);
    jj->note = why.empty() ? dd->pp.msg : why;
    jj->closed = false;
  });
}

std::string islandsLeftText(int64_t n, const std::string& where) {
  if (n <= 0) return "Every island now has a support.";
  return core::Sprintf(
      "%lld island%s %s could not be supported automatically: add supports there by hand "
      "(Supports > By hand > Add), or try another orientation.",
      (long long)n, n == 1 ? "" : "s", where.c_str());
}

void placePrepared(meshDoc& d, const prep::Prepared& res) {
  const double W = res.Printer ? res.Printer->PlateW() : 0;
  const double H = res.Printer ? res.Printer->PlateH() : 0;
  const mesh::Rot R = d.cur.Rot();
  const mesh::Box b = d.full.RotatedBounds(R, d.scale);
  d.placed =
      placeModel(d.scale, float(W / 2 + res.X), float(H / 2 + res.Y), res.Bottom(), R, b.Lo, b.Hi);
}

void dropPrepared(App&, meshDoc& d) {
  d.pp.res.reset();
  d.pp.msg.clear();
  d.pp.islandNote = -1;
  d.apply(d.curName, d.cur);
}

void undoLast(App& app, meshDoc& d) {
  const undone u = restoreLast(app, d);
  if (!u.done || u.moved || !d.pp.res) return;
  meshDocPtr self;
  for (const meshDocPtr& p : workOf(app).plate) {
    if (p.get() == &d) self = p;
  }
  if (!self) return;
  if (u.sups && !d.pp.resNoSup) {
    prepare(app, self, "", false);
  } else if (u.holes) {
    prepare(app, self, "", true);
  }
}

// The scripted-start keywords that run a preparation; false for others.
bool prepareKeyword(App& app, const std::string& w) {
  std::shared_ptr<meshDoc> d = workOf(app).mdoc;
  // A search finishing later must not turn the model being prepared (a new
  // orientation would drop the result), so each of them switches automatic
  // re-orientation off, as a hand edit does.
  if (w == "gen" || w == "gensup") {
    if (!d) return true;
    if (w == "gen" && !d->pp.init) d->pp.defaults();
    d->autoApply = false;
    runPrepare(app, d);
    return true;
  }
  if (w == "sliceto") {
    const std::string& out = app.script.sliceOut;
    if (!d || out.empty()) return true;
    d->autoApply = false;
    prepare(app, d, out, false);
    return true;
  }
  return false;
}

}  // namespace ui
