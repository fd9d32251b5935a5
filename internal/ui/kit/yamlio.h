// Small helpers for the interface's YAML files (preferences and tool
// settings): read a key when present, write one key and value.
#pragma once

#include <yaml-cpp/yaml.h>

namespace ui {

// Sets out from root[key] when the key is there and not null; a value of the
// wrong type throws, for the caller's boundary to catch.
template <class T>
void yamlTake(const YAML::Node& root, const char* key, T& out) {
  YAML::Node n = root[key];
  if (n && !n.IsNull()) out = n.as<T>();
}

template <class T>
void yamlPut(YAML::Emitter& e, const char* key, const T& v) {
  e << YAML::Key << key << YAML::Value << v;
}

}  // namespace ui
