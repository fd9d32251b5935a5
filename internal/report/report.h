// The HTML report: one self-contained page about a print file (settings,
// material and cost, advice, print-time plans, resin options, cavities and
// islands) with the slicer's preview and an optional 3D snapshot embedded as
// PNG data URIs. Written by the -report batch run and the viewer's export.
#pragma once

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>

#include "advice/advice.h"
#include "analysis/analysis.h"
#include "core/result.h"
#include "resin/resin.h"
#include "slice/slice.h"

namespace report {

struct Input {
  const slice::File* File = nullptr;          // required
  const analysis::Stats* Stats = nullptr;     // none while unknown
  const advice::Advice* Advice = nullptr;     // required
  const resin::Profile* Resin = nullptr;      // the chosen resin, or none
  const slice::Image* Snapshot = nullptr;     // the 3D view, or none
  std::string Version;                        // such as "v0.9.4"
  std::chrono::system_clock::time_point Now;  // when the report is made
};

// Renders the page into out. A missing file or advice, a template failure or
// a failing stream is returned as an error; what was written stays written.
core::Status Write(std::ostream& out, const Input& in);

// Renders the page into a string.
core::Result<std::string> Render(const Input& in);

// Renders the page and writes it to path through a temporary renamed over
// it, so a failure leaves an older report as it was.
core::Status WriteFile(const std::filesystem::path& path, const Input& in);

// "data:image/png;base64,..." of an RGBA image; empty for no image or when
// encoding fails.
std::string DataURI(const slice::Image* img);

}  // namespace report
