// What a room keeps for the objects of the build plate: a record per
// object, known by the object's identity, and the state of a tool that
// belongs to the current selection alone. Rooms above the model document
// keep their parts this way, so that the document holds none of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"

namespace ui {

// A record of type T per plate object, made on first use.
template <class T>
class perObject {
 public:
  T& of(const meshDoc& d) { return records_[d.id]; }
  // The record of the object of that identity, or none before its first use.
  const T* find(uint64_t id) const {
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
  }
  T* find(uint64_t id) {
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
  }
  // Calls gone(record) for, then drops, the records of objects that are
  // not on the plate.
  template <class F>
  void keepOnly(const std::vector<meshDocPtr>& plate, F&& gone) {
    for (auto it = records_.begin(); it != records_.end();) {
      bool on = false;
      for (const meshDocPtr& d : plate) on = on || (d && d->id == it->first);
      if (on) {
        ++it;
        continue;
      }
      gone(it->second);
      it = records_.erase(it);
    }
  }

 private:
  std::map<uint64_t, T> records_;
};

// A tool's state for the current selection: once the selection changes it
// starts again from its defaults, as a tool lets go of an object when the
// selection moves on.
template <class T>
class selectedOnly {
 public:
  T& of(const App& app) {
    const uint64_t s = workOf(app).selection;
    if (owner_ != s) {
      state_ = T{};
      owner_ = s;
    }
    return state_;
  }
  // The state, or the defaults when it belongs to an earlier selection.
  const T& peek(const App& app) const {
    static const T none{};
    return owner_ == workOf(app).selection ? state_ : none;
  }

 private:
  uint64_t owner_ = 0;
  T state_{};
};

}  // namespace ui
