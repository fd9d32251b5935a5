// The queue of work posted to the interface thread: the one way in which a
// background task hands a result to the interface. One mutex guards the list
// alone; the interface thread takes the whole list and runs it outside the
// lock, so a running operation may post again without deadlock. Also the
// counting of background tasks, so that whoever owns what a task reads can
// wait until no task reads it any more.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui {

class workQueue {
 public:
  // Appends an operation and wakes the interface thread; safe from any
  // thread.
  void Post(std::function<void()> op);
  // What wakes the interface thread from its wait for events (the window
  // sets it); safe from any thread.
  void setWake(std::function<void()> wake);
  // Takes every queued operation and runs them in the order they were
  // posted; operations posted meanwhile stay for the next call. Returns how
  // many ran.
  size_t run();
  // Nothing is queued.
  bool empty();

 private:
  std::mutex mu_;
  std::vector<std::function<void()>> queue_;
  std::function<void()> wake_;
};

// Counts running background tasks; wait blocks until none runs. A task of
// the group that ends by an exception (out of memory) is told to the
// group's failure handler.
class taskGroup {
 public:
  // Held by a task while it runs; counts one task from its creation to its
  // destruction.
  class token {
   public:
    explicit token(std::shared_ptr<taskGroup> g);
    token(token&& o) noexcept = default;
    token& operator=(token&&) = delete;
    ~token();

    taskGroup* group() const { return g_.get(); }

   private:
    std::shared_ptr<taskGroup> g_;
  };

  // A token counting one more task of the group.
  static token hold(const std::shared_ptr<taskGroup>& g) { return token(g); }
  void wait();
  // Waits at most d; true when no task runs any more.
  bool waitFor(std::chrono::milliseconds d);
  int running();
  // What is done with the message of a task that failed by an exception;
  // called on the task's thread. Safe from any thread.
  void onFailure(std::function<void(const std::string&)> handler);
  void failed(const std::string& message);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int n_ = 0;
  std::function<void(const std::string&)> onFailure_;  // guarded by mu_
};

// Tokens for one more task of each group.
std::vector<taskGroup::token> holdAll(std::initializer_list<std::shared_ptr<taskGroup>> groups);

// Runs fn on a new background thread; the tokens stay held until it ends.
// An exception that ends fn goes to the failure handlers of the tokens'
// groups instead of ending the process. When the system gives no thread,
// fn is dropped, the groups' failure handlers are told why and the result
// is false.
bool spawn(std::vector<taskGroup::token> tokens, std::function<void()> fn);

// Tasks run on at most a fixed number of background threads, in the order
// they were handed in; a task waits while every thread is busy. A task
// holds its tokens from being handed in to its end, so a group's wait also
// covers the tasks still waiting. For work that may be asked for once per
// plate object: hundreds of objects start as many tasks, not threads.
class taskLine {
 public:
  explicit taskLine(int threads);
  // Hands fn in; runs it as spawn does, on one of the line's threads.
  void spawn(std::vector<taskGroup::token> tokens, std::function<void()> fn);
  // Threads running or waiting now (for tests).
  int threads() const;
  int waiting() const;

 private:
  struct state;
  std::shared_ptr<state> s_;
};

}  // namespace ui
