#include "ui/pending.h"

#include <cstdlib>

#include "ui/app.h"
#include "ui/document.h"
#include "ui/layerview.h"
#include "ui/preview.h"
#include "ui/stlmode.h"

namespace ui {
namespace {

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The input schedule's last action is at frame 260.
constexpr int kLastDragFrame = 260;

}  // namespace

std::vector<std::string> pendingWork(const App& app, std::chrono::steady_clock::time_point now) {
  std::vector<std::string> out;
  // Tasks before the queue: a task posts its result before it stops counting.
  if (const int n = app.tasks->running(); n > 0)
    out.push_back(std::to_string(n) + (n == 1 ? " background task" : " background tasks"));
  if (!app.queue->empty()) out.push_back("queued results");
  if (const std::string name = app.load->get().first; !name.empty())
    out.push_back("opening " + name);
  if (app.mdoc && app.mdoc->pv && previewWaiting(*app.mdoc->pv, now))
    out.push_back("the layer preview");
  if (const std::shared_ptr<document> d = app.ldoc(); d && d->viewer && d->viewer->flashing(now))
    out.push_back("the focus animation");
  if (envSet("QUILLOMER_DRAG") && app.mdoc && app.drag.frame <= kLastDragFrame)
    out.push_back("the scripted input");
  if (envSet("QUILLOMER_REPORT") && app.mdoc &&
      (!app.rep.done || (envSet("QUILLOMER_FIX") && app.rep.fix < 2)))
    out.push_back("the scripted report");
  return out;
}

std::vector<std::string> pendingWork(const App& app) {
  return pendingWork(app, std::chrono::steady_clock::now());
}

std::string pendingText(const std::vector<std::string>& items) {
  if (items.empty()) return "nothing";
  std::string s;
  for (size_t i = 0; i < items.size(); i++) {
    if (i > 0) s += i + 1 == items.size() ? " and " : ", ";
    s += items[i];
  }
  return s;
}

}  // namespace ui
