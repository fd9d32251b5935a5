// Internal to resin: reading the profile keys of one YAML mapping, shared by
// profile files and catalogue entries. Throws yaml-cpp or std exceptions;
// callers catch them at their boundary.
#pragma once

#include <yaml-cpp/yaml.h>

#include "resin/resin.h"

namespace resin {

// Fills p from the profile keys of m; a null node leaves p as it is.
void ReadProfileNode(const YAML::Node& m, Profile& p);

}  // namespace resin
