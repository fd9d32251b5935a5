#include "ui/workspace/job/preview.h"

#include <algorithm>
#include <stop_token>
#include <utility>

#include "core/text.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {

constexpr auto kDebounce = std::chrono::nanoseconds(349'999'999);

std::string settingsKey(const pm7::Settings& s, const prep::Split& sp) {
  std::string k;
  for (double v : {s.LayerHeight,
                   s.Exposure,
                   s.BottomExposure,
                   double(s.BottomLayers),
                   double(s.TransitionLayers),
                   s.LiftHeight,
                   s.LiftSpeed,
                   s.BottomLiftHeight,
                   s.BottomLiftSpeed,
                   s.RetractSpeed,
                   s.OffTime,
                   s.Lift2Height,
                   s.Lift2Speed,
                   s.Retract2Speed,
                   s.BottomLift2Height,
                   s.BottomLift2Speed,
                   s.BottomRetractSpeed,
                   s.BottomRetract2Speed,
                   sp.AboveMM2,
                   sp.SpeedK,
                   sp.HeightK}) {
    k += core::FormatG(v);
    k += ',';
  }
  return k;
}

// The plate objects, the selected one first, each once.
std::vector<std::shared_ptr<meshDoc>> selectedFirst(App& app, meshDoc& d) {
  std::vector<std::shared_ptr<meshDoc>> out;
  if (workOf(app).mdoc.get() == &d) out.push_back(workOf(app).mdoc);
  for (const auto& o : workOf(app).plate)
    if (o && std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
  return out;
}

struct previewOut {
  core::Result<slice::File> file = core::Error("no preview");
  float bottom = 0;
};

}  // namespace

bool previewShown(const App& app) {
  const shellState& sh = app.sh;
  return sh.ws != workspaceTab::prepare || sh.mode() != viewMode::view3D;
}

std::string previewKey(const App& app, const meshDoc& d) {
  std::string k = settingsKey(printSettings(d), split(d));
  for (const auto& o : workOf(app).plate) {
    if (!o) continue;
    const std::string rk = prepKey(app, *o);
    k += ';';
    k += rk;
    k += o->pp.res && o->pp.resKey == rk ? "|1|" : "|0|";
    k += std::to_string(o->pp.resGen);
  }
  return k;
}

int previewIslands(const App& app, const meshDoc& d) {
  if (!workOf(app).preview || !workOf(app).preview->d || !workOf(app).preview->d->stats) return -1;
  if (workOf(app).preview->key != previewKey(app, d)) return -1;
  return int(workOf(app).preview->d->issues.shown.size());
}

void updatePreview(App& app) {
  std::shared_ptr<meshDoc> d = workOf(app).mdoc;
  if (!d || !workOf(app).preview || !previewShown(app) || d->pp.busy) return;
  previewState& pv = *workOf(app).preview;
  if (!preparablePrinter(app)) {
    pv.err = "Layer preview is available for the " + prep::Printers().front().Name + ".";
    return;
  }
  prepSync(app, *d);
  const std::string key = previewKey(app, *d);
  if (key == pv.key && pv.d) return;
  if ((pv.busy && key == pv.running) || key == pv.failed) return;
  const auto now = std::chrono::steady_clock::now();
  if (key == pv.want) {
    if (now - pv.since > kDebounce) startPreview(app, *d, key);
    return;
  }
  pv.want = key;
  pv.since = now;
}

bool previewWaiting(const previewState& pv, std::chrono::steady_clock::time_point now) {
  if (pv.want.empty() || pv.want == pv.key || pv.want == pv.failed || pv.busy) return false;
  // A little past the rest, so that the frame which starts the run counts.
  return now - pv.since <= kDebounce + std::chrono::milliseconds(100);
}

void startPreview(App& app, meshDoc& d, const std::string& key) {
  if (!workOf(app).preview) return;
  std::shared_ptr<previewState> pvp = workOf(app).preview;
  previewState& pv = *pvp;
  if (pv.cancel) pv.cancel();
  pv.cancel = nullptr;

  const pm7::Settings set = printSettings(d);
  const prep::Split sp = split(d);
  std::vector<obj> objs;
  for (const auto& o : selectedFirst(app, d)) {
    auto pl = plan(app, *o);
    if (!pl) {
      pv.err = pl.error().Message();
      return;
    }
    obj rec{std::move(pl->first), std::move(pl->second), nullptr};
    rec.plan.Settings = set;
    rec.plan.Split = sp;
    if (o->pp.res && o->pp.resKey == prepKey(app, *o)) rec.res = o->pp.res;
    objs.push_back(std::move(rec));
  }
  if (objs.empty()) return;

  std::stop_source src;
  pv.cancel = [src]() mutable { src.request_stop(); };
  const int gen = ++pv.gen;
  pv.busy = true;
  pv.running = key;
  pv.err.clear();
  pv.prog->Done.store(0);

  App* a = &app;
  auto prog = pv.prog;
  std::weak_ptr<previewState> wpv = pvp;
  auto list = std::make_shared<std::vector<obj>>(std::move(objs));
  spawn(holdAll({app.tasks}), [a, list, src, prog, wpv, gen, key] {
    const std::stop_token stop = src.get_token();
    auto out = std::make_shared<previewOut>();
    std::vector<prep::Prepared> parts;
    core::Status st = core::Ok();
    for (const obj& o : *list) {
      if (o.res) {
        parts.push_back(*o.res);
        continue;
      }
      prep::Plan p = o.plan;
      p.Model = o.model();
      p.Supports = false;
      p.Hollow = false;
      p.OnStep = nullptr;
      core::Result<prep::Prepared> r = prep::Prepare(stop, p);
      if (!r) {
        st = r.error();
        break;
      }
      parts.push_back(std::move(*r));
    }
    if (st.ok()) {
      prep::Prepared first = std::move(parts.front());
      first.Settings = list->front().plan.Settings;
      first.Split = list->front().plan.Split;
      first.OnStep = nullptr;
      first.Others.assign(std::make_move_iterator(parts.begin() + 1),
                          std::make_move_iterator(parts.end()));
      for (prep::Prepared& o : first.Others) o.OnStep = nullptr;
      out->bottom = first.Bottom();
      out->file = first.PreviewFile(stop, 4, prog.get());
    } else {
      out->file = st.error();
    }
    const bool cancelled = stop.stop_requested();
    a->Post([a, wpv, gen, key, out, cancelled] {
      std::shared_ptr<previewState> pv = wpv.lock();
      if (!pv || !workOf(*a).mdoc || workOf(*a).preview != pv || pv->gen != gen) return;
      pv->busy = false;
      if (!out->file) {
        if (!cancelled) {
          pv->err = out->file.error().Message();
          pv->failed = key;
        }
        return;
      }
      auto file = std::make_shared<slice::File>(std::move(*out->file));
      std::shared_ptr<document> nd = newDocument(*a, file);
      const int n = int(file->Layers.size());
      nd->layer = n / 2;
      if (std::shared_ptr<document> old = pv->d) {
        nd->layer = std::min(old->layer, std::max(0, n - 1));
        static_cast<orbit&>(nd->view) = static_cast<const orbit&>(old->view);
        if (old->viewer && nd->viewer) {
          nd->viewer->zoom = old->viewer->zoom;
          nd->viewer->pan = old->viewer->pan;
        }
      }
      pv->key = key;
      pv->bottom = out->bottom;
      if (std::shared_ptr<document> old = std::exchange(pv->d, nd); old && old != nd)
        releaseDoc(*a, *old);
      analyse(*a, nd);
    });
  });
}

}  // namespace ui
