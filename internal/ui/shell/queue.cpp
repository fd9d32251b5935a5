#include "ui/shell/queue.h"

#include <exception>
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

}  // namespace

void spawn(std::vector<taskGroup::token> tokens, std::function<void()> fn) {
  std::thread([tokens = std::move(tokens), fn = std::move(fn)]() mutable {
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
    tokens.clear();
  }).detach();
}

}  // namespace ui
