/*
 * Exercises the work queue, task group, task line, frame pacing, loading state, shortcuts,
 * screenshot helpers and the application object. Time is mostly passed in as a value, so the
 * pacing tests compute their moments instead of sleeping. Application tests play the frame loop
 * themselves: a background task posts its result, and nothing reaches the App's fields until the
 * test runs the queue. Tests that go through AfterCreateContext use the Started fixture, which
 * provides a GUI context and a private configuration folder. There the order matters:
 * BeforeDestroyContext has to run while the GUI context still exists, because it saves the layout
 * from it.
 */
#include "ui/shell/app.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <random>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "core/parallel.h"
#include "core/testdir.h"
#include "ui/kit/fonts.h"
#include "ui/kit/redraw.h"
#include "ui/rooms.h"
#include "ui/shell/loading.h"
#include "ui/shell/pacing.h"
#include "ui/shell/pending.h"
#include "ui/shell/prefs.h"
#include "ui/shell/queue.h"
#include "ui/shell/shortcuts.h"
#include "ui/shell/shot.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// A run takes only what was queued when it began. Work that posts itself again therefore gets one
// turn per round and cannot hold a frame forever.
TEST(Queue, RunsInOrderAndKeepsWorkPostedWhileRunningForTheNextRound) {
  workQueue q;
  std::vector<int> seen;
  q.Post([&] {
    seen.push_back(1);
    q.Post([&] { seen.push_back(3); });
  });
  q.Post([&] { seen.push_back(2); });
  // The count returned is that of the operations run: 2 here, although a third was posted
  // meanwhile.
  EXPECT_EQ(q.run(), 2u);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(q.run(), 1u);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q.run(), 0u);
}

// The total is checked in two ways: by the counts that run returns and by the operations' own
// counter. 8 threads with 1000 posts each must give 8000 in both, so no post is lost or run twice.
TEST(Queue, PostsFromManyThreadsAreAllRun) {
  workQueue q;
  std::atomic<int> ran{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; t++)
    ts.emplace_back([&] {
      for (int i = 0; i < 1000; i++) q.Post([&] { ran++; });
    });
  size_t total = 0;
  for (auto& t : ts) {
    total += q.run();  // runs while others still post
    t.join();
  }
  // All threads are joined by now, so this pass takes whatever came in after the loop's last run
  // and nothing can follow it.
  total += q.run();
  EXPECT_EQ(total, 8000u);
  EXPECT_EQ(ran, 8000);
}

TEST(Queue, WaitingForTasksCanGiveUp) {
  auto g = std::make_shared<taskGroup>();
  {
    // The held tokens count as running work until they are destroyed, so the wait times out inside
    // this block and succeeds after it.
    auto held = holdAll({g});
    EXPECT_FALSE(g->waitFor(std::chrono::milliseconds(20)));
  }
  EXPECT_TRUE(g->waitFor(std::chrono::seconds(30)));
}

// A line of a few threads takes any number of tasks: they wait for a
// thread, in the order handed in, and the group's wait covers them.
TEST(TaskLine, AnyNumberOfTasksRunOnAFewThreadsInTheOrderHandedIn) {
  // With the gate below closed, at most one task per thread can have started. For 2 threads and
  // 300 tasks at least 298 are still waiting.
  struct Case {
    int threads, tasks;
  } cases[] = {{1, 30}, {2, 300}, {3, 7}};
  for (const Case& c : cases) {
    auto g = std::make_shared<taskGroup>();
    taskLine line(c.threads);
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> now{0}, most{0}, ran{0};
    std::vector<int> order;
    for (int i = 0; i < c.tasks; i++) {
      line.spawn(holdAll({g}), [&, i] {
        const int n = ++now;
        // Raises the maximum to n without a lock. A failed exchange reloads m with the current
        // value, so the loop ends as soon as another thread has stored n or more.
        for (int m = most.load(); n > m && !most.compare_exchange_weak(m, n);) {
        }
        {
          // Tasks that got a thread stop here until the gate opens. None can finish while the
          // counts below are taken.
          std::unique_lock<std::mutex> lock(mu);
          cv.wait(lock, [&] { return open; });
          order.push_back(i);
        }
        now--;
        ran++;
      });
    }
    EXPECT_LE(line.threads(), c.threads);
    // This is a lower bound, not an equality, because a thread may not have picked up its first
    // task yet.
    EXPECT_GE(line.waiting(), c.tasks - c.threads);
    EXPECT_EQ(g->running(), c.tasks) << "waiting tasks hold the group";
    {
      std::lock_guard<std::mutex> lock(mu);
      // The flag changes under the mutex. Otherwise a task that has just found it false, but does
      // not sleep yet, would miss the notification.
      open = true;
    }
    cv.notify_all();
    // The tasks use this loop body's locals by reference, so the group has to be empty before the
    // body ends.
    ASSERT_TRUE(g->waitFor(std::chrono::seconds(60)));
    EXPECT_EQ(ran, c.tasks);
    EXPECT_LE(most, c.threads);
    EXPECT_EQ(line.waiting(), 0);
    // Only a single thread fixes the order. With two or three, started tasks reach the mutex in
    // any order.
    if (c.threads == 1) {
      std::vector<int> inOrder(c.tasks);
      for (int i = 0; i < c.tasks; i++) inOrder[i] = i;
      EXPECT_EQ(order, inOrder);
    }
  }
}

// A task of the line that throws is told to its group; the line goes on
// with the next.
TEST(TaskLine, ATaskThatThrowsIsToldAndTheNextStillRuns) {
  auto g = std::make_shared<taskGroup>();
  std::mutex mu;
  std::vector<std::string> told;
  // The report may come from the task's thread, hence the mutex.
  g->onFailure([&](const std::string& why) {
    std::lock_guard<std::mutex> lock(mu);
    told.push_back(why);
  });
  // With one thread the second task can only follow the throwing one, which shows that the line
  // survives the exception.
  taskLine line(1);
  std::atomic<bool> next{false};
  line.spawn(holdAll({g}), [] { throw std::bad_alloc(); });
  line.spawn(holdAll({g}), [&] { next = true; });
  ASSERT_TRUE(g->waitFor(std::chrono::seconds(60)));
  EXPECT_TRUE(next);
  // Read without the mutex: a failure must be told before the group counts its task as ended, so
  // after the wait nothing writes here any more.
  EXPECT_EQ(told, std::vector<std::string>{"out of memory"});
}

// A pipe (or a device, or a folder) would block the reading task, and with
// it quitting, until something arrives: it is refused at once.
TEST(Queue, APostWakesTheInterfaceThread) {
  workQueue q;
  std::atomic<int> wakes{0};
  // The hook is called once per post, whichever thread posts. It does not run the work: both
  // operations are still queued when run is called below.
  q.setWake([&] { wakes++; });
  std::thread t([&] { q.Post([] {}); });
  t.join();
  q.Post([] {});
  EXPECT_EQ(wakes.load(), 2);
  EXPECT_EQ(q.run(), 2u);
}

// The frame loop's pacing: full rate while something changes and for a
// settling spell after it, then waits that end at a requested frame, at
// the task timeout while tasks run, else at the idle timeout.
TEST(Pacing, DrawsWhileChangingThenSettlesThenWaits) {
  using clock = framePacer::clock;
  const clock::time_point t0 = clock::now();
  auto at = [&](double s) {
    return t0 + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(s));
  };
  // In the calls below the arguments are the current time, whether tasks run, the seconds until a
  // requested frame (1e9 stands for none) and the idle timeout.
  framePacer p;
  EXPECT_EQ(p.waitSeconds(t0, false, 1e9, 1), 0) << "the first frames are drawn at once";
  p.drawn(true, t0);
  // These frames are all drawn at 0.01 s, so it is their number that is used up here and not the
  // settling time.
  for (int i = 0; i < kSettleFrames; i++) {
    EXPECT_EQ(p.waitSeconds(at(0.01), false, 1e9, 1), 0) << "settling frame " << i;
    p.drawn(false, at(0.01));
  }
  // Both limits have to pass before the loop may wait. The settling frames are spent, but only
  // 0.01 s has gone by.
  EXPECT_EQ(p.waitSeconds(at(0.01), false, 1e9, 1), 0) << "still within the settling time";
  const double later = kSettleSeconds + 0.01;
  EXPECT_EQ(p.waitSeconds(at(later), false, 1e9, 1), 1) << "idle";
  EXPECT_EQ(p.waitSeconds(at(later), true, 1e9, 1), kTaskWaitSeconds) << "tasks run";
  // The nearest reason to draw wins: a frame wanted in 0.1 s comes before the task timeout and the
  // idle timeout of 1 s.
  EXPECT_DOUBLE_EQ(p.waitSeconds(at(later), true, 0.1, 1), 0.1) << "a frame asked for";
  EXPECT_EQ(p.waitSeconds(at(later), false, 0, 1), 0) << "an animation";
  p.woken(at(later));
  EXPECT_EQ(p.waitSeconds(at(later), false, 1e9, 1), 0) << "woken by an event";
}

TEST(Pacing, RequestsAnimateUntilTheirEndAndWakeOnceAtTheirTime) {
  using clock = frameRequests::clock;
  const clock::time_point t0 = clock::now();
  frameRequests r;
  EXPECT_FALSE(r.animating(t0));
  EXPECT_GT(r.untilNext(t0), 1e6) << "nothing asked";
  r.animate(t0, 0.5);
  // If this request replaced the first, the animation would be over at 0.1 s. It has to be still
  // running at 0.4 s and finished at 0.6 s.
  r.animate(t0, 0.1);  // a shorter request keeps the longer one
  EXPECT_TRUE(r.animating(t0 + std::chrono::milliseconds(400)));
  EXPECT_FALSE(r.animating(t0 + std::chrono::milliseconds(600)));
  r.wakeAt(t0 + std::chrono::seconds(3));
  r.wakeAt(t0 + std::chrono::seconds(2));  // the earlier one counts
  // The wake time kept is 2 s, so 1 s remains at the 1 s mark.
  EXPECT_NEAR(r.untilNext(t0 + std::chrono::seconds(1)), 1.0, 1e-6);
  // Drawing a frame before the wake time must not use the request up.
  r.drawn(t0 + std::chrono::seconds(1));
  EXPECT_NEAR(r.untilNext(t0 + std::chrono::seconds(1)), 1.0, 1e-6) << "not yet served";
  EXPECT_EQ(r.untilNext(t0 + std::chrono::seconds(2)), 0);
  r.drawn(t0 + std::chrono::seconds(2));
  // Only one wake time is held. The request for 3 s does not come back after the one for 2 s is
  // served, so whoever still needs it has to ask again.
  EXPECT_GT(r.untilNext(t0 + std::chrono::seconds(2)), 1e6) << "served once";
}

// A mark pulses over its first kPulseSeconds on screen and then rests at
// the middle of its beat; leaving the screen for a frame starts it again,
// and marks keep runs of their own.
TEST(Pacing, PulsesRunForABoundedTimeOnScreenThenRest) {
  using clock = pulseRuns::clock;
  const clock::time_point t0 = clock::now();
  auto at = [&](double s) {
    return t0 + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(s));
  };
  int owner = 0;
  // A mark is told apart by its owner's address and an item number, so the same owner can have
  // several.
  const pulseRuns::mark a{&owner, 0}, b{&owner, 1};
  pulseRuns runs;
  // The rows run in order against one object and build on each other, so they cannot be
  // rearranged. The top comes a quarter beat after the start, at 1/6 s, which makes a whole beat
  // 2/3 s. A run survives only if its mark is drawn in consecutive frames: a is missing from frame
  // 6 and b from frames 3 to 7, so both start over at 0.5.
  struct Step {
    pulseRuns::mark m;
    int frame;
    double seconds;
    bool running;
    double value;  // < 0: any value in [0, 1]
  } steps[] = {
      {a, 1, 0.0, true, 0.5},             // starts at the middle of its beat
      {a, 2, 1.0 / 6, true, 1.0},         // a quarter beat later: the top
      {a, 2, 1.0 / 6, true, 1.0},         // drawn twice in a frame: the same run
      {b, 2, 1.0 / 6, true, 0.5},         // another mark starts its own
      {a, 3, 1.5, true, -1},              // still pulsing
      {a, 4, kPulseSeconds, false, 0.5},  // at rest, where it began
      {a, 5, 60, false, 0.5},             // ... however long it stays on screen
      {a, 7, 61, true, 0.5},              // gone for a frame: it pulses again
      {b, 8, 61.5, true, 0.5},            // b left long ago: a new run too
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "item " << s.m.item << " frame " << s.frame);
    const pulseRuns::beat got = runs.at(s.m, s.frame, at(s.seconds));
    EXPECT_EQ(got.running, s.running);
    // A negative expected value leaves the exact height open; the range checks below still apply.
    if (s.value >= 0) {
      EXPECT_NEAR(got.value, s.value, 1e-4);
    }
    EXPECT_GE(got.value, 0);
    EXPECT_LE(got.value, 1);
  }
}

// Input that needs the next frames, and the frame without any.
TEST(Pacing, InputOfTheFrame) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // The second argument is the size to compare the display with; a difference alone counts as
  // input.
  const ImVec2 size(800, 600);
  io.DisplaySize = size;
  EXPECT_FALSE(inputThisFrame(io, size));
  EXPECT_TRUE(inputThisFrame(io, ImVec2(700, 600))) << "resized";
  io.MouseDelta = ImVec2(1, 0);
  // Each input is put back before the next one is tried, so every check proves a single source.
  EXPECT_TRUE(inputThisFrame(io, size)) << "pointer moved";
  io.MouseDelta = ImVec2(0, 0);
  io.MouseDown[1] = true;
  EXPECT_TRUE(inputThisFrame(io, size)) << "button held";
  io.MouseDown[1] = false;
  io.KeysDown[40] = true;
  EXPECT_TRUE(inputThisFrame(io, size)) << "key held (repeats need frames)";
  io.KeysDown[40] = false;
  io.MouseWheel = -1;
  EXPECT_TRUE(inputThisFrame(io, size)) << "wheel";
  io.MouseWheel = 0;
  // With everything put back the answer is no again, so nothing is remembered from earlier calls.
  EXPECT_FALSE(inputThisFrame(io, size));
  ImGui::DestroyContext();
}

TEST(App, TheOpenerRefusesWhatIsNotARegularFile) {
  fs::path dir = fs::temp_directory_path() / ("quillomer-fifo-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Nobody ever writes to these pipes, so a reader that opened one would block and the test would
  // hang.
  ASSERT_EQ(::mkfifo((dir / "print.pm7").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "model.stl").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::string want;
  } cases[] = {
      {dir / "print.pm7", "not a regular file"},
      {dir / "model.stl", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir, "is a folder"},
  };
  for (const Case& c : cases) {
    // No GUI context is needed: OpenAt does not touch one here, and the destructor skips saving
    // the layout when there is none.
    auto app = NewApp({});
    app->OpenAt(c.path.string(), 0);
    EXPECT_NE(app->errorMsg.find(c.want), std::string::npos) << c.path << ": " << app->errorMsg;
    // The check comes before the choice by extension, so neither the background reader for .pm7
    // nor the mesh opener for .stl gets started.
    EXPECT_EQ(app->tasks->running(), 0) << c.path;
    EXPECT_FALSE(app->sliced());
  }
  fs::remove_all(dir);
}

TEST(App, DropOpensOnlyTheFirstFileOnTheNextFrame) {
  auto app = NewApp({});
  // An empty drop queues nothing.
  app->Drop({});
  // The file does not exist, and OpenAt lets a missing file through to the background opener,
  // which then fails. The path also enters the recent files, but nothing is written because
  // configDir is empty without AfterCreateContext.
  app->Drop({"/no/such/a.pm7", "/b.pm7", "/c.pm7"});
  EXPECT_EQ(app->load->get().first, "");  // nothing runs before the queue
  // Runs OpenAt, which starts the loading state and the task. The task's completion ends that
  // state only from the queue, so the checks below cannot race with it, however fast the open
  // fails.
  app->runQueue();
  auto [name, stage] = app->load->get();
  EXPECT_EQ(name, "a.pm7");
  EXPECT_EQ(stage, "Reading the layers");
  EXPECT_EQ(app->status, "Opening a.pm7...");
  // The background open fails; its completion ends the loading state.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  // Stands in for the frame loop. The completion ends the loading state and sets the error in one
  // operation, so both are visible once the name is empty. The deadline keeps a lost completion
  // from hanging the test.
  while (!app->load->get().first.empty() && std::chrono::steady_clock::now() < deadline) {
    app->runQueue();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(app->load->get().first, "");
  EXPECT_FALSE(app->errorMsg.empty());
  EXPECT_EQ(app->status, "");
}

TEST(App, PendingWorkNamesWhatTheWindowStillWaitsFor) {
  auto app = NewApp(Host{});
  EXPECT_EQ(pendingText(pendingWork(*app)), "nothing");

  // A token held by hand counts as one running task. The pointer lets the test end it at a chosen
  // moment.
  auto token = std::make_unique<taskGroup::token>(taskGroup::hold(app->tasks));
  app->Post([] {});
  app->load->begin("/w/part.pm7");
  EXPECT_EQ(pendingText(pendingWork(*app)),
            "1 background task, queued results and opening part.pm7");

  // Each of the three sources is ended by its own step: the token, the queue run and the end of
  // loading.
  token.reset();
  app->runQueue();
  app->load->end();
  EXPECT_TRUE(pendingWork(*app).empty());
}

TEST(Loading, ReadFileCountsBytesAndLabelsWholeMegabytes) {
  fs::path p = fs::temp_directory_path() /
               ("quillomer-read-" + std::to_string(std::random_device{}()) + ".bin");
  std::ofstream(p, std::ios::binary) << std::string(2600000, 'x');
  loadState s;
  s.begin(p.string());
  auto data = readFile(s, p);
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(data->size(), 2600000u);
  EXPECT_EQ(s.read, 2600000);
  EXPECT_EQ(s.total, 2600000);
  // Megabytes are 2^20 bytes and round up: 2600000 / 1048576 is about 2.48, shown as 3, while
  // exactly 1 << 20 bytes is 1.
  EXPECT_EQ(loadingLabel("Reading", 1 << 20, 2600000), "Reading  1 of 3 MB");
  EXPECT_EQ(loadingLabel("Reading", 2600000, 2600000), "Reading  3 of 3 MB");
  EXPECT_EQ(loadingLabel("Reading the layers", 10, 2600000), "Reading the layers...");
  // Without a known total no amounts are shown.
  EXPECT_EQ(loadingLabel("Reading", 10, 0), "Reading...");

  loadState t;
  t.begin("/x/missing.pm7");
  EXPECT_EQ(t.get().first, "missing.pm7");
  auto missing = readFile(t, "/x/missing.pm7");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Kind(), core::ErrorKind::NotFound);
  EXPECT_EQ(t.read, 0);
  // Backslashes separate path elements too, whatever the platform.
  EXPECT_EQ(baseName("C:\\models\\part.stl"), "part.stl");
  fs::remove(p);
}

TEST(Shortcuts, KeysMapToActionsByState) {
  // The contexts are copied from one another, so each differs from its source only by the flags
  // set after the copy.
  keyContext none;
  keyContext sliced = none;
  sliced.sliced = true;
  keyContext model = none;
  model.model = true;
  model.prepare = true;
  keyContext typing = model;
  typing.textField = true;
  keyContext brush = model;
  brush.brushOn = true;
  brush.rotateTool = true;
  brush.paintUndo = true;
  keyContext popup = model;
  popup.popupOpen = true;

  keyInput ctrlO{.ctrl = true, .o = true}, ctrlE{.ctrl = true, .e = true},
      ctrlS{.ctrl = true, .s = true}, ctrlShiftS{.ctrl = true, .shift = true, .s = true},
      ctrlD{.ctrl = true, .d = true}, ctrlZ{.ctrl = true, .z = true},
      ctrlQ{.ctrl = true, .q = true}, e{.e = true}, del{.del = true};
  // The table also fixes the exceptions: Ctrl+Q quits even while a text field has the keys, Ctrl+Z
  // takes back paint before objects when there are strokes to undo, and Delete needs a model and
  // is ignored under a popup.
  struct Case {
    keyInput k;
    keyContext c;
    command want;
  } cases[] = {
      {ctrlO, none, command::open},
      {ctrlE, none, command::none},
      {ctrlE, sliced, command::exportReport},
      {ctrlS, none, command::none},
      {ctrlS, model, command::saveProject},
      {ctrlShiftS, model, command::saveProjectAs},
      {ctrlD, model, command::duplicate},
      {ctrlD, typing, command::none},
      {ctrlZ, model, command::undoLast},
      {ctrlZ, brush, command::undoPaint},
      {ctrlQ, typing, command::quit},
      {e, brush, command::toggleErase},
      {e, model, command::none},
      {del, model, command::removeObject},
      {del, popup, command::none},
      {del, typing, command::none},
      {del, sliced, command::none},
  };
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(pickShortcut(cases[i].k, cases[i].c), cases[i].want) << "case " << i;
}

TEST(Shot, DelayAndImageFixUp) {
  // Text that is not wholly a finite number gives the default of 8 seconds, so "3s" is not read as
  // 3.
  EXPECT_EQ(shotDelaySeconds(""), 8);
  EXPECT_EQ(shotDelaySeconds("word"), 8);
  EXPECT_EQ(shotDelaySeconds("2.5"), 2.5);
  EXPECT_EQ(shotDelaySeconds("inf"), 8);
  EXPECT_EQ(shotDelaySeconds("3s"), 8);

  // Two rows of two pixels read bottom-up: the first row read becomes the last.
  std::vector<uint8_t> px = {1, 1, 1, 0, 2, 2, 2, 9, 3, 3, 3, 0, 4, 4, 4, 7};
  // A row is 2 pixels of 4 bytes. The first 8 bytes move to the end, and the alpha values 0, 9, 0
  // and 7 all become 255.
  flipOpaque(px, 2, 2);
  EXPECT_EQ(px, (std::vector<uint8_t>{3, 3, 3, 255, 4, 4, 4, 255, 1, 1, 1, 255, 2, 2, 2, 255}));
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An application started with XDG_CONFIG_HOME at a given place, with a GUI
// context of its own.
class Started : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quillomer-start-" + std::to_string(std::random_device{}()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    ImGui::CreateContext();
    // ImGui frees a context's own font atlas together with the context, so fonts kept from an
    // earlier one must be forgotten before they are used again.
    resetFonts();
  }
  void TearDown() override {
    // Some tests destroy the context themselves to see what that writes.
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    resetFonts();
    fs::remove_all(dir);
  }
  // The variable has to be set before AfterCreateContext, which looks up the configuration folder
  // and loads the preferences from it.
  std::unique_ptr<App> start(const fs::path& configHome) {
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    auto app = NewApp({});
    app->AfterCreateContext();
    return app;
  }
  fs::path dir;
};

TEST_F(Started, ConfigDirectoryThatCannotBeMadeShowsTheErrorAndWritesNothing) {
  // The working folder may already hold such a file, so the test compares before and after instead
  // of expecting none.
  const bool iniBefore = fs::exists("imgui.ini");
  // With a regular file as the configuration home, creating the Quillomer folder below it must
  // fail.
  std::ofstream(dir / "cfg") << "a file where a folder should be";
  auto app = start(dir / "cfg");
  EXPECT_EQ(app->errorMsg.rfind("config directory: ", 0), 0u) << app->errorMsg;
  EXPECT_TRUE(app->configDir.empty());
  EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
  app->prefs.Printer = "changed";
  // Returns at once, since configDir is empty after the failed start.
  app->savePrefs();
  app->BeforeDestroyContext();
  // ImGui writes its layout file when a context is destroyed, if IniFilename is set. Destroying it
  // here lets the checks below see whether anything was written.
  ImGui::DestroyContext();
  EXPECT_EQ(readText(dir / "cfg"), "a file where a folder should be");
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_TRUE(e.path().filename() == "cfg" || e.path().filename() == "cache") << e.path();
  EXPECT_EQ(fs::exists("imgui.ini"), iniBefore);
}

TEST_F(Started, BrokenSettingsGiveDefaultsAndStayUntilASave) {
  const fs::path cfg = dir / "home" / "Quillomer";
  fs::create_directories(cfg);
  // The list is never closed, so the file is not valid YAML as a whole although its first line
  // would be.
  const std::string broken = "printer: Anycubic Photon Mono M3\nrecent: [unclosed\n";
  std::ofstream(cfg / "settings.yaml") << broken;
  auto app = start(dir / "home");
  EXPECT_EQ(app->errorMsg, "");
  EXPECT_EQ(app->configDir, cfg);
  EXPECT_TRUE(app->prefs.Recent.empty());
  EXPECT_FLOAT_EQ(app->prefs.MinIslandArea, 0.01f);
  // Ending saves the preferences only when prefsDirty is set. Nothing changed here, so the user's
  // broken file stays available for repair.
  app->BeforeDestroyContext();
  EXPECT_EQ(readText(cfg / "settings.yaml"), broken);

  // A failed save (the disk is full) keeps the old file whole and says why.
  app->prefs.Printer = "Anycubic Photon Mono M5s";
  {
    // Limits files to 8 bytes while in scope, so the write fails part of the way. The limit is
    // gone again for the second save.
    core::FileSizeLimit full(8);
    app->savePrefs();
  }
  EXPECT_EQ(app->errorMsg, "saving preferences: cannot write " + (cfg / "settings.yaml").string() +
                               ": File too large");
  EXPECT_EQ(readText(cfg / "settings.yaml"), broken);
  // A successful save leaves errorMsg alone, so the old text has to go before the next check can
  // mean anything.
  app->errorMsg.clear();
  app->savePrefs();
  EXPECT_EQ(app->errorMsg, "");
  EXPECT_EQ(loadPrefs(cfg).Printer, "Anycubic Photon Mono M5s");
}

// Out of memory inside a background task, thrown only on the pool threads
// of a loop it runs: the task's thread gets it back, the window shows it
// and goes on.
TEST_F(Started, ATaskOutOfMemoryOnAPoolThreadShowsTheErrorAndTheWindowLivesOn) {
  // With one worker the loop would stay on the calling thread and nothing would throw.
  if (core::Workers() < 2) GTEST_SKIP() << "needs a pool thread";
  auto app = start(dir / "home");
  spawn(holdAll({app->tasks}), [] {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> poolRan{false};
    (void)core::ParallelFor(1000, 0, {}, [&](int64_t) {
      if (std::this_thread::get_id() != caller) {
        poolRan = true;
        throw std::bad_alloc();
      }
      // The calling thread lingers in its item until a pool thread has joined in; otherwise it
      // could finish all 1000 items alone. The 20 s limit prevents a hang if none ever comes.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!poolRan && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    });
  });
  ASSERT_TRUE(app->tasks->waitFor(std::chrono::seconds(60)));
  // The failure handler only posts the message; errorMsg changes when the queue runs.
  app->queue->run();
  EXPECT_EQ(app->errorMsg, "background task: out of memory");
  app->BeforeDestroyContext();
}

// The window layout is read from the configuration folder and written back
// through a temporary: a link planted at imgui.ini is replaced, never
// followed, and a layout file of gigabytes is not read.
TEST_F(Started, TheLayoutFileIsReadAndWrittenLikeEveryOtherFile) {
  const fs::path cfg = dir / "home" / "Quillomer";
  fs::create_directories(cfg);
  std::ofstream(cfg / "imgui.ini") << "[Window][Probe]\nPos=123,45\nSize=200,100\n";
  auto app = start(dir / "home");
  EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);  // the application writes it
  // ImGui keeps the settings of windows it has never drawn, so the Probe entry can be followed
  // through loading and saving without such a window.
  EXPECT_NE(std::string(ImGui::SaveIniSettingsToMemory()).find("Pos=123,45"), std::string::npos);

  std::ofstream(dir / "victim.txt") << "precious";
  // The swap happens after the layout was loaded, so only the write at the end can meet the link.
  fs::remove(cfg / "imgui.ini");
  fs::create_symlink(dir / "victim.txt", cfg / "imgui.ini");
  app->BeforeDestroyContext();
  EXPECT_EQ(readText(dir / "victim.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink(cfg / "imgui.ini"));
  EXPECT_NE(readText(cfg / "imgui.ini").find("[Window][Probe]"), std::string::npos);
  EXPECT_TRUE(core::TemporariesIn(cfg).empty());
  // The layout was already saved and iniPath emptied, so the destructor does not write it a second
  // time.
  app.reset();
  ImGui::DestroyContext();

  // A fresh context has no Probe entry in memory, so finding one below could only come from the
  // file.
  ImGui::CreateContext();
  // Growing the file keeps its beginning, so the Probe entry is still there and would show up if
  // the file were read. The cast matters: 3 << 30 does not fit a 32-bit int.
  fs::resize_file(cfg / "imgui.ini", uint64_t(3) << 30);
  auto again = start(dir / "home");
  EXPECT_EQ(std::string(ImGui::SaveIniSettingsToMemory()).find("[Window][Probe]"),
            std::string::npos);
  again->BeforeDestroyContext();
}

TEST_F(Started, SpecialCharactersAreRealGlyphsOfTheInterfaceFonts) {
  loadFonts();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  // Builds the atlas if needed and returns one coverage byte per pixel.
  atlas->GetTexDataAsAlpha8(&px, &w, &h);
  ASSERT_NE(px, nullptr);
  // – — − … ° ² € ✓ ·
  const ImWchar chars[] = {0x2013, 0x2014, 0x2212, 0x2026, 0x00B0, 0x00B2, 0x20AC, 0x2713, 0x00B7};
  for (Font f : {fontRegular, fontMedium, fontSemiBold}) {
    ASSERT_NE(f, nullptr);
    ImFont* font = fontAt(f, 13).first;
    for (ImWchar c : chars) {
      // The plain lookup would hand back the replacement glyph for a missing character; this one
      // returns null.
      const ImFontGlyph* g = font->FindGlyphNoFallback(c);
      ASSERT_NE(g, nullptr) << std::hex << c;
      // The glyph has ink in the atlas.
      int ink = 0;
      // Glyph corners are fractions of the atlas size: with a height of 512, V0 = 0.25 is row 128.
      // Coverage above 32 of 255 counts as ink, so a glyph that exists but is blank fails.
      for (int y = int(g->V0 * h); y < int(g->V1 * h); y++)
        for (int x = int(g->U0 * w); x < int(g->U1 * w); x++) ink += px[y * w + x] > 32;
      EXPECT_GT(ink, 0) << std::hex << c;
    }
  }
}

TEST(Shortcuts, SizeKeysStepThroughTheInterfaceSizes) {
  // A scale between two sizes counts as the one above: 1.2 stands for 1.30, so up gives 1.50 and
  // down 1.15. Beyond the ends the nearest size counts, so 2.0 stands for 1.75. A tiny excess is
  // ignored: 1.3005 is still 1.30, not 1.50.
  struct Case {
    float scale;
    int dir;
    float want;
  } cases[] = {
      {1.15f, 1, 1.30f}, {1.15f, -1, 1.00f},  {1.75f, 1, 1.75f}, {0.90f, -1, 0.90f},
      {1.2f, 1, 1.50f},  {1.2f, -1, 1.15f},   {2.0f, 1, 1.75f},  {2.0f, -1, 1.50f},
      {0.5f, -1, 0.90f}, {1.3005f, 1, 1.50f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(nextUISize(c.scale, c.dir), c.want) << c.scale << " " << c.dir;
  keyInput plus{.ctrl = true, .plus = true}, both{.ctrl = true, .plus = true, .minus = true},
      zero{.ctrl = true, .zero = true}, noCtrl{.plus = true};
  EXPECT_EQ(pickSizeKey(plus, false), sizeKey::up);
  // With both keys pressed in one frame, plus wins.
  EXPECT_EQ(pickSizeKey(both, false), sizeKey::up);
  EXPECT_EQ(pickSizeKey(zero, false), sizeKey::reset);
  EXPECT_EQ(pickSizeKey(noCtrl, false), sizeKey::none);
  // While a text field has the keys the size stays as it is.
  EXPECT_EQ(pickSizeKey(plus, true), sizeKey::none);
  // The size keys leave the other shortcuts to run in the same frame.
  keyInput ctrlOPlus{.ctrl = true, .o = true, .plus = true};
  EXPECT_EQ(pickShortcut(ctrlOPlus, keyContext{}), command::open);
}

}  // namespace
}  // namespace ui
