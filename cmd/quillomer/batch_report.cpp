// -report: an HTML report per sliced file, without a window.
#include <chrono>
#include <optional>

#include "advice/advice.h"
#include "analysis/analysis.h"
#include "batch.h"
#include "cli.h"
#include "core/file.h"
#include "core/paths.h"
#include "core/text.h"
#include "format/format.h"
#include "report/report.h"
#include "resin/store.h"

namespace cli {

std::optional<resin::Store> OpenResinStore(bool strict) {
  auto dir = core::AppConfigDir();
  if (!dir.ok()) return std::nullopt;
  resin::Opened opened = resin::Open(*dir / "resins");
  if (strict && !opened.Status.ok()) return std::nullopt;
  return std::move(opened.Store);
}

namespace {

// Analyses one file and writes its report; the file stays open for the caller.
core::Status reportOne(const std::string& input, const slice::File& file,
                       const std::optional<resin::Store>& store, const resin::ProfilePtr& profile,
                       const std::string& path) {
  auto stats = analysis::Analyze({}, file);
  if (!stats.ok()) return stats.error().Prefixed(input);
  auto now = std::chrono::system_clock::now();
  std::vector<resin::ProfilePtr> all;
  if (store) all = store->Profiles;
  advice::Advice adv = advice::Build(file, &*stats, profile.get(), all, 0.01, 2);
  report::Input in;
  in.File = &file;
  in.Stats = &*stats;
  in.Advice = &adv;
  in.Resin = profile.get();
  in.Version = kVersion;
  in.Now = now;
  // The page is rendered in full before the file is created, so a failure
  // never leaves a half-written report behind.
  auto page = report::Render(in);
  if (!page.ok()) return page.error();
  return core::WriteFileDirect(path, *page);
}

}  // namespace

core::Status WriteReports(const std::string& out, const std::string& resinName,
                          const std::vector<std::string>& inputs, std::ostream& stdout_) {
  std::optional<resin::Store> store = OpenResinStore(false);
  resin::ProfilePtr profile;
  if (store) profile = store->Find(resinName);
  if (!profile && !resinName.empty()) {
    return core::Error(core::Sprintf("no resin profile named %s", core::Quote(resinName).c_str()));
  }
  for (const std::string& input : inputs) {
    auto file = format::Open(input);
    if (!file.ok()) return file.error();
    std::string path = OutputPath(out, input, inputs.size(), "-report.html");
    core::Status written = reportOne(input, *file, store, profile, path);
    // The print file was only read: how it closes does not change the report.
    (void)file->Close();
    if (!written.ok()) return written;
    stdout_ << path << "\n";
  }
  return core::Ok();
}

}  // namespace cli
