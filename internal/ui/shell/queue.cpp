#include "ui/shell/queue.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "core/failure.h"

namespace ui {

void workQueue::Post(std::function<void()> op) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(op));
    wake = wake_;
  }
  if (wake) wake();
}

void workQueue::setWake(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(mu_);
  wake_ = std::move(wake);
}

size_t workQueue::run() {
  std::vector<std::function<void()>> taken;
  {
    std::lock_guard<std::mutex> lock(mu_);
    taken.swap(queue_);
  }
  for (auto& op : taken)
    if (op) op();
  return taken.size();
}

bool workQueue::empty() {
  std::lock_guard<std::mutex> lock(mu_);
  return queue_.empty();
}

taskGroup::token::token(std::shared_ptr<taskGroup> g) : g_(std::move(g)) {
  std::lock_guard<std::mutex> lock(g_->mu_);
  g_->n_++;
}

taskGroup::token::~token() {
  if (!g_) return;  // moved from
  std::lock_guard<std::mutex> lock(g_->mu_);
  if (--g_->n_ == 0) g_->cv_.notify_all();
}

void taskGroup::wait() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return n_ == 0; });
}

bool taskGroup::waitFor(std::chrono::milliseconds d) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, d, [this] { return n_ == 0; });
}

int taskGroup::running() {
  std::lock_guard<std::mutex> lock(mu_);
  return n_;
}

void taskGroup::onFailure(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(mu_);
  onFailure_ = std::move(handler);
}

void taskGroup::failed(const std::string& message) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> lock(mu_);
    handler = onFailure_;
  }
  if (handler) handler(message);
}

std::vector<taskGroup::token> holdAll(std::initializer_list<std::shared_ptr<taskGroup>> groups) {
  std::vector<taskGroup::token> out;
  out.reserve(groups.size());
  for (const auto& g : groups) out.emplace_back(g);
  return out;
}

namespace {

// Tells every group of the tokens; a handler that fails in turn (out of
// memory again) is let go, since the task is over either way.
void tellFailure(const std::vector<taskGroup::token>& tokens, const std::string& message) {
  for (const taskGroup::token& t : tokens) {
    try {
      t.group()->failed(message);
    } catch (...) {
    }
  }
}

// Runs fn, telling an exception that ends it to the tokens' groups.
void runTold(const std::vector<taskGroup::token>& tokens, std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    std::string message;
    try {
      message = core::DescribeException(std::current_exception());
    } catch (...) {
    }
    tellFailure(tokens, message.empty() ? "out of memory" : message);
  }
  fn = nullptr;  // what the task captured goes before the tokens are given back
}

}  // namespace

bool spawn(std::vector<taskGroup::token> tokens, std::function<void()> fn) {
  // The task is moved into the thread only once the thread exists: when
  // none can be made, the tokens are still here to be told and given back.
  auto task = std::make_shared<std::pair<std::vector<taskGroup::token>, std::function<void()>>>(
      std::move(tokens), std::move(fn));
  try {
    std::thread([task]() mutable {
      auto [held, run] = std::move(*task);
      task.reset();
      runTold(held, run);
    }).detach();
    return true;
  } catch (const std::system_error& e) {
    task->second = nullptr;
    tellFailure(task->first, std::string("no thread for a background task: ") + e.what());
    return false;
  }
}

struct taskLine::state {
  struct task {
    std::vector<taskGroup::token> tokens;
    std::function<void()> fn;
  };
  int most = 1;
  mutable std::mutex mu;
  std::deque<task> waiting;  // guarded by mu
  int threads = 0;           // guarded by mu

  // A line thread: runs the waiting tasks until none is left.
  static void work(const std::shared_ptr<state>& s) {
    for (;;) {
      task t;
      {
        std::lock_guard<std::mutex> lock(s->mu);
        if (s->waiting.empty()) {
          s->threads--;
          return;
        }
        t = std::move(s->waiting.front());
        s->waiting.pop_front();
      }
      runTold(t.tokens, t.fn);
    }
  }
};

taskLine::taskLine(int threads) : s_(std::make_shared<state>()) { s_->most = std::max(1, threads); }

void taskLine::spawn(std::vector<taskGroup::token> tokens, std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(s_->mu);
    s_->waiting.push_back({std::move(tokens), std::move(fn)});
    if (s_->threads >= s_->most) return;
    s_->threads++;
  }
  std::shared_ptr<state> s = s_;
  if (ui::spawn({}, [s] { state::work(s); })) return;
  // No thread: unless another line thread will take them, the waiting
  // tasks are told and dropped, never left holding their groups.
  std::deque<state::task> dropped;
  {
    std::lock_guard<std::mutex> lock(s_->mu);
    s_->threads--;
    if (s_->threads == 0) dropped.swap(s_->waiting);
  }
  for (state::task& t : dropped) {
    t.fn = nullptr;
    tellFailure(t.tokens, "no thread for a background task");
  }
}

int taskLine::threads() const {
  std::lock_guard<std::mutex> lock(s_->mu);
  return s_->threads;
}

int taskLine::waiting() const {
  std::lock_guard<std::mutex> lock(s_->mu);
  return static_cast<int>(s_->waiting.size());
}

}  // namespace ui
