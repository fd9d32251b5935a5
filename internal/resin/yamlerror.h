// The text of an error met while reading a YAML file (resin profiles, the
// built-in catalogue, print profiles): where it is and what is wrong, in the
// program's words, never the YAML library's name.
#pragma once

#include <exception>
#include <string>

namespace resin {

// "line 2, column 10: density: expected a number"; an error without a place
// gives its message alone.
std::string YAMLErrorText(const std::exception& e);

}  // namespace resin
