/*
 * Turns the command line into one action and an exit status. Main lets FlagSet fill an Options,
 * then answers help and version, checks batch arguments and starts a single job, or opens the
 * window if no batch flag was given. The finish overloads turn job results into statuses, while
 * faults in the command line return 2 before a job starts.
 */
#include "cli.h"

#include "batch.h"
#include "core/memory.h"
#include "flags.h"
#include "window.h"

namespace cli {

// The last line has to agree with the statuses returned by Main and finish; a test compares it
// word for word.
std::string UsageText() {
  return "usage: Quillomer [slice-file]\n"
         "       Quillomer -report out.html [-resin name] slice-file...\n"
         "       Quillomer -orient out.stl [-preset name] model.stl...\n"
         "       Quillomer -slice out.pm7 [-preset name] [-resin name] [-layer-height mm] "
         "[-hollow mm] model.stl...\n"
         "exit status: 0 done, 1 error, 2 bad command line, 3 written, but the print will fail\n";
}

namespace {

struct Options {
  bool version = false;
  int64_t layer = 0;
  std::string report, orient, preset = "Balanced", resin = "Standard Resin", slice;
  int64_t island = 0;
  double layerHeight = 0, hollow = 0, lift = 5;
  std::string density = "Normal";
  bool noSupports = false;
};

// The flags keep pointers into o, so o must outlive the parsing. Its initial values appear as the
// defaults in the help, and a back-quoted word in a description becomes the name of the flag's
// value there.
void define(FlagSet& fs, Options& o) {
  fs.Switch("version", &o.version, "print version and exit");
  fs.Int("layer", &o.layer, "layer to show first");
  fs.Text("report", &o.report,
          "write an HTML report to `file` and exit, without a window (\"-auto\": next to each "
          "input)");
  fs.Text("orient", &o.orient,
          "write each STL in its best orientation to `file` and exit (\"-auto\": "
          "<name>-oriented.stl)");
  fs.Text("preset", &o.preset, "orientation `preset` for -orient");
  fs.Text("resin", &o.resin, "resin profile `name` for -report");
  fs.Int("island", &o.island,
         "island `n` (1-based, largest filter applied) to go to once analysed");
  fs.Text("slice", &o.slice,
          "orient, support and slice each STL into a .pm7 `file` and exit (\"-auto\": "
          "<name>.pm7)");
  fs.Real("layer-height", &o.layerHeight,
          "layer height in mm for -slice (0: the resin's main preset)");
  fs.Real("hollow", &o.hollow, "hollow with this wall thickness in mm for -slice (0: solid)");
  fs.Real("lift", &o.lift, "gap between raft and model in mm for -slice");
  fs.Text("density", &o.density, "support density for -slice: Sparse, Normal or Dense");
  fs.Switch("no-supports", &o.noSupports, "print directly on the plate (-slice)");
}

// A batch command line that parses but cannot mean what it says: a flag
// among the files (parsing stopped at the first file, so it would be taken
// for an input), a negative size, or a size the printer cannot print.
core::Status checkBatchArgs(const FlagSet& fs, const Options& o) {
  // Catches "-slice -orient out.stl m.stl", where -slice has swallowed "-orient" as its output
  // name. "-auto" must not count as a flag here. The first entry is spelled as a pair because the
  // braced ones take their type from it.
  for (auto [flag, out] :
       {std::pair{"-slice", &o.slice}, {"-orient", &o.orient}, {"-report", &o.report}}) {
    if (fs.IsFlag(*out)) {
      return core::Error(std::string(flag) + " takes the output name next, not the flag " + *out);
    }
  }
  for (const std::string& f : fs.Args()) {
    if (fs.IsFlag(f)) return core::Error("flags go before the files: " + f);
  }
  // The sizes below matter to slicing alone, so a negative -lift beside -orient is not looked at.
  if (o.slice.empty()) return core::Ok();
  for (auto [name, v] :
       {std::pair{"-layer-height", o.layerHeight}, {"-hollow", o.hollow}, {"-lift", o.lift}}) {
    if (v < 0) return core::Error(std::string(name) + " must not be negative");
  }
  // Only the sizes are checked here. An unknown resin name is found later by SliceFiles and so
  // ends with status 1, not 2.
  SliceRequest req;
  req.LayerHeightMM = o.layerHeight;
  req.HollowMM = o.hollow;
  req.LiftMM = o.lift;
  return CheckSliceValues(req);
}

int finish(const core::Status& s, std::ostream& err) {
  if (s.ok()) return 0;
  err << "Quillomer: " << s.error().Message() << "\n";
  return 1;
}

// -slice wrote every file, but the final check of some print found that it
// will fail on the printer (islands left, nothing on the plate).
constexpr int kExitWillFail = 3;

// One failing print among several is enough for status 3. An error goes through the other
// overload, which prints it.
int finish(const core::Result<SliceRun>& r, std::ostream& err) {
  if (!r.ok()) return finish(core::Status(r.error()), err);
  return r->Failing > 0 ? kExitWillFail : 0;
}

}  // namespace

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  FlagSet fs;
  define(fs, o);
  auto usage = [&] { err << UsageText() << fs.Defaults(); };
  if (auto s = fs.Parse(args); !s.ok()) {
    err << s.error().Message() << "\n";
    usage();
    return 2;
  }
  if (fs.HelpAsked()) {
    usage();
    return 0;
  }
  if (o.version) {
    out << "Quillomer " << kVersion << "\n";
    return 0;
  }
  const auto& files = fs.Args();
  bool batch = !o.slice.empty() || !o.orient.empty() || !o.report.empty();
  if (batch && files.empty()) {
    usage();
    return 2;
  }
  if (batch) {
    if (auto s = checkBatchArgs(fs, o); !s.ok()) {
      err << "Quillomer: " << s.error().Message() << "\n";
      return 2;
    }
    core::KeepFreedBlocksForReuse();
  }
  // The order decides when several batch flags are given: -slice comes before -orient, and -orient
  // before -report. The later ones are then not run.
  if (!o.slice.empty()) {
    // The values are matched by position, so their order must follow the members of SliceRequest.
    // Swapping two of the texts or two of the sizes would still compile.
    SliceRequest req{o.slice,       o.preset, o.resin, o.density, o.noSupports,
                     o.layerHeight, o.hollow, o.lift,  files};
    return finish(SliceFiles(req, out, err), err);
  }
  if (!o.orient.empty()) return finish(OrientFiles(o.orient, o.preset, files, out), err);
  if (!o.report.empty()) return finish(WriteReports(o.report, o.resin, files, out, err), err);

  WindowStart start;
  if (!files.empty()) start.File = files[0];
  start.Layer = o.layer;
  start.Island = o.island;
  return RunWindow(start, err);
}

}  // namespace cli
