// The viewer's side of the advice and the HTML report: the per-document
// advice cache that the Analyze summary reads every frame, the report
// export (gathered on the interface thread, written on a background task to
// the path the file browser gives), the read-back of the 3D view's last
// image that the report embeds, and a word wrap for long tooltips.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "advice/advice.h"
#include "analysis/analysis.h"
#include "core/result.h"
#include "report/report.h"
#include "resin/resin.h"
#include "slice/slice.h"

namespace ui {

struct App;
struct document;
struct view3D;

// The text key of the advice's inputs: the identities of the statistics and
// of the resin profile (either may be none), the two list thresholds and the
// number of profiles in the store. Equal keys mean equal inputs.
std::string adviceKey(const analysis::Stats* stats, const resin::Profile* resin, float minArea,
                      float minVol, size_t profiles);

// How long an advice is kept while its key stays the same.
inline constexpr std::chrono::milliseconds kAdviceMaxAge{500};

// The advice of a document, rebuilt first when it has none, when the key of
// its inputs changed or when it is more than kAdviceMaxAge old at `now`.
std::shared_ptr<const advice::Advice> adviceFor(App& app, document& d,
                                                std::chrono::steady_clock::time_point now);
std::shared_ptr<const advice::Advice> adviceFor(App& app, document& d);

// The proposed report path: the file's path without the extension of its
// last element, then "-report.html".
std::string reportName(std::string_view path);

// Everything a report is made from, owned, so that a background task can
// write it while the interface goes on.
struct reportJob {
  std::shared_ptr<const slice::File> file;
  std::shared_ptr<const analysis::Stats> stats;
  std::shared_ptr<const advice::Advice> adv;
  std::shared_ptr<const resin::Profile> resin;
  slice::Image snap;  // empty: no 3D picture
  std::string version;
  std::chrono::system_clock::time_point now;
  report::Input input() const;
};

// Gathers the report of a document now (interface thread): the advice
// through the cache, copies of the resin profiles it names, the 3D snapshot
// and the time.
reportJob captureReport(App& app, document& d);

// Creates (or truncates) the file and renders the report into it; what was
// written before a failure stays.
core::Status writeReport(const std::string& path, const report::Input& in);

// Asks for a path and writes the open print file's report there; the
// outcome goes to the status text or the error message. Nothing without an
// open print file.
void exportReport(App& app);

// The 3D view's last rendered image, top row first; empty when it was never
// drawn. Interface thread (needs the GL context).
slice::Image snapshot(const view3D& v);

// The words of s (split at runs of white space) on lines of about w bytes:
// a word goes on a new line when the line has text and the word would take
// it past w; a longer word stands alone.
std::string wrap(std::string_view s, size_t w);

}  // namespace ui
