// The outputs of a batch run, worked out and checked before any work starts,
// so that a run either does what was asked or refuses without touching a
// file: every input is a readable regular file, every output has the kind's
// extension, no output is one of the inputs, no two outputs are the same
// file, and each output's folder exists and takes a new file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/result.h"

namespace cli {

// One input and the file written for it.
struct Planned {
  std::string Input;
  std::string Output;
};

// How a run names and checks its outputs.
struct OutputRule {
  std::string Flag;                     // "-report", for messages
  std::string Suffix;                   // added to the input's stem: "-report.html"
  std::vector<std::string> Extensions;  // accepted endings of a given name, lower case
  // Extra check of an input, after it is known to be a readable file; may be empty.
  std::function<core::Status(const std::string&)> CheckInput;
  // Extra check of an output that already exists; may be empty.
  std::function<core::Status(const std::string&)> CheckExisting;
};

// Every input with its output (by OutputPath), or the first problem found.
core::Result<std::vector<Planned>> PlanOutputs(const std::string& name,
                                               const std::vector<std::string>& inputs,
                                               const OutputRule& rule);

// The same file: by identity when both exist (hard and symbolic links
// included), else by their normalised absolute paths.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace cli
