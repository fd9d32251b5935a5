/*
 * Describes the outstanding work in words: running tasks, queued results, a file being opened and
 * what the rooms report, in that order. pendingText joins such a list into one phrase.
 */
#include "ui/shell/pending.h"

#include "ui/shell/app.h"

namespace ui {

std::vector<std::string> pendingWork(const App& app, std::chrono::steady_clock::time_point now) {
  std::vector<std::string> out;
  // Tasks before the queue: a task posts its result before it stops counting.
  if (const int n = app.tasks->running(); n > 0)
    out.push_back(std::to_string(n) + (n == 1 ? " background task" : " background tasks"));
  if (!app.queue->empty()) out.push_back("queued results");
  if (const std::string name = app.load->get().first; !name.empty())
    out.push_back("opening " + name);
  app.rooms->pendingWork(app, now, out);
  return out;
}

std::vector<std::string> pendingWork(const App& app) {
  return pendingWork(app, std::chrono::steady_clock::now());
}

std::string pendingText(const std::vector<std::string>& items) {
  if (items.empty()) return "nothing";
  std::string s;
  for (size_t i = 0; i < items.size(); i++) {
    // The last item takes " and " instead of a comma: two items give "a and b", three give "a, b
    // and c".
    if (i > 0) s += i + 1 == items.size() ? " and " : ", ";
    s += items[i];
  }
  return s;
}

}  // namespace ui
