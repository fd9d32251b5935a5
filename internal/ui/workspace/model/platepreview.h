// The record of the build plate's layer preview: the preview document the
// viewer shows, the key it was made for, the key waiting for its run and
// the run in flight. One per plate (the workspace's state holds it); the
// prepare job runs it (job/preview.h).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/parallel.h"

namespace ui {

struct App;
struct document;

struct previewState {
  std::shared_ptr<document> d;                    // the shown preview document, or none
  std::string key;                                // preview key d was made for
  std::string want;                               // latest key seen, waiting for the debounce
  std::chrono::steady_clock::time_point since{};  // when want last changed
  std::string running;                            // key of the run in flight
  bool busy = false;
  std::function<void()> cancel;  // cancels the run in flight; empty when none
  std::shared_ptr<core::Progress> prog = std::make_shared<core::Progress>();
  std::string err;     // message of the last refusal or failure
  std::string failed;  // key whose run failed; not tried again
  float bottom = 0;    // height of the model's underside in the preview, mm
  int gen = 0;
};

// Cancels the run in flight and releases the preview document.
void releasePreview(App& app, previewState& pv);

}  // namespace ui
