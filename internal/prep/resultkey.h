// The result key of a preparation plan: one text of everything Prepare's
// result depends on, so that equal keys mean an equal prepared object. The
// interface keeps a prepared result while the key of its plan stays the
// same, and reuses it for slicing with other print settings.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "prep/prep.h"

namespace prep {

// The plan's fields that the prepared result does not depend on: the
// slicing-only settings (they change the sliced file, not the prepared
// object) and the reuse hints of the support generation (taken only where
// they cannot change its result). Every other field of the plan, of its
// support request and of its hollowing request is part of the key.
inline constexpr std::array<std::string_view, 8> NotInResultKey = {
    "Settings", "Split",  "Resin",          "Software",
    "Version",  "OnStep", "Support.Starts", "Support.Cache"};

// The key of the plan. Its model enters as a digest of its vertices and
// triangles; a plan whose model is built later (an empty Model) leaves the
// model's identity to the caller.
std::string ResultKey(const Plan& plan);

}  // namespace prep
