// -report: an HTML report per sliced file, without a window.
#include <chrono>
#include <future>
#include <optional>
#include <system_error>

#include "advice/advice.h"
#include "analysis/analysis.h"
#include "batch.h"
#include "cli.h"
#include "core/file.h"
#include "core/text.h"
#include "format/format.h"
#include "plan.h"
#include "report/report.h"
#include "resin/store.h"

namespace cli {

namespace {

// Analyses one file and writes its report; the file stays open for the caller.
// A file that cannot be printed gets its report, and a warning saying why.
core::Status reportOne(const std::string& input, const slice::File& file, const resin::Store& store,
                       const resin::ProfilePtr& profile, const std::string& path,
                       std::ostream& warnings) {
  auto stats = analysis::Analyze({}, file);
  if (!stats.ok()) return stats.error().Prefixed(input);
  auto now = std::chrono::system_clock::now();
  advice::Advice adv = advice::Build(file, &*stats, profile.get(), store.Profiles, 0.01, 2);
  if (!adv.CannotPrint.empty()) {
    warnings << "Quillomer: " << input << ": this file cannot be printed: " << adv.CannotPrint
             << "\n";
  }
  report::Input in;
  in.File = &file;
  in.Stats = &*stats;
  in.Advice = &adv;
  in.Resin = profile.get();
  in.Version = kVersion;
  in.Now = now;
  // The page goes to a temporary that replaces the output only when it is
  // complete, so a failure never leaves a half-written or lost report.
  auto page = report::Render(in);
  if (!page.ok()) return page.error();
  return core::WriteFileAtomic(path, *page, ".tmp");
}

}  // namespace

core::Status WriteReports(const std::string& out, const std::string& resinName,
                          const std::vector<std::string>& inputs, std::ostream& stdout_,
                          std::ostream& stderr_) {
  // The resin store is read while the outputs are planned and the first
  // print file opens, since neither needs the other. The errors still come
  // in the order of store, resin name, plan, files.
  std::vector<std::string> skipped;
  std::future<core::Result<resin::Store>> storeReading;
  try {
    storeReading =
        std::async(std::launch::async, [&skipped] { return OpenResinStore(false, &skipped); });
  } catch (const std::system_error&) {
    // No thread to spare: the store is read below, on this one.
  }
  OutputRule rule;
  rule.Flag = "-report";
  rule.Suffix = "-report.html";
  rule.Extensions = {".html", ".htm"};
  rule.CheckInput = [](const std::string& in) { return format::CheckExtension(in); };
  auto plan = PlanOutputs(out, inputs, rule);
  std::optional<core::Result<slice::File>> first;
  if (plan.ok() && !plan->empty()) first.emplace(format::Open(plan->front().Input));
  auto store = storeReading.valid() ? storeReading.get() : OpenResinStore(false, &skipped);
  if (!store.ok()) return store.error();
  for (const std::string& s : skipped) stderr_ << "Quillomer: skipped " << s << "\n";
  resin::ProfilePtr profile = store->Find(resinName);
  if (!profile && !resinName.empty()) {
    return core::Error(core::Sprintf("no resin profile named %s", core::Quote(resinName).c_str()));
  }
  if (!plan.ok()) return plan.error();
  for (const Planned& job : *plan) {
    auto file = first ? std::move(*first) : format::Open(job.Input);
    first.reset();
    if (!file.ok()) return file.error();
    core::Status written = reportOne(job.Input, *file, *store, profile, job.Output, stderr_);
    // The print file was only read: how it closes does not change the report.
    (void)file->Close();
    if (!written.ok()) return written;
    stdout_ << job.Output << "\n";
  }
  return core::Ok();
}

}  // namespace cli
