// Small helpers for the interface's YAML files (preferences and tool
// settings): read a key when present, write one key and value. Reading goes
// key by key, so one bad value costs that key alone.
#pragma once

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <exception>
#include <type_traits>
#include <utility>

namespace ui {

// Sets out from root[key] when the key is there and not null. A value of
// the wrong type, or a number that is not finite, leaves out as it was and
// gives false; otherwise (the key absent included) true. Never throws.
template <class T>
bool yamlTake(const YAML::Node& root, const char* key, T& out) noexcept {
  try {
    YAML::Node n = root[key];
    if (!n || n.IsNull()) return true;
    T v = n.as<T>();
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(v)) return false;
    }
    out = std::move(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Writes one key and value. A number that is not finite is left out, as the
// reader would refuse it: the key then keeps its default.
template <class T>
void yamlPut(YAML::Emitter& e, const char* key, const T& v) {
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(v)) return;
  }
  e << YAML::Key << key << YAML::Value << v;
}

}  // namespace ui
