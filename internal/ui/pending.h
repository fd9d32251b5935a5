// What the interface is still working on: background tasks, results queued
// for the next frame, a file being read, a layer preview resting before it
// starts, a focus animation, and the scripted input and report while they
// run. Empty once the window shows a settled state; a screenshot taken for a
// test waits for that rather than for a number of seconds.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace ui {

struct App;

std::vector<std::string> pendingWork(const App& app, std::chrono::steady_clock::time_point now);
std::vector<std::string> pendingWork(const App& app);

// "a, b and c" of the items; "nothing" when there are none.
std::string pendingText(const std::vector<std::string>& items);

}  // namespace ui
