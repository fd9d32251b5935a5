/*
 * Pairs each input with an output path and refuses the whole batch at the first problem.
 * PlanOutputs checks the inputs, then the given output name, then builds all pairs before
 * comparing them, because an output may clash with an input or output of another pair. SameFile
 * decides those clashes, and checkOutput looks at the destination on disk last. The answers hold
 * for the moment of the check; files can still change before the work writes them.
 */
#include "plan.h"

#include <filesystem>
#include <system_error>

#include "batch.h"
#include "core/file.h"
#include "core/text.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// weakly_canonical resolves links in the part of the path that exists, so an output not yet
// written can still be compared. If the system reports an error, the path is only tidied as text.
fs::path normalised(const std::string& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return fs::path(p).lexically_normal();
  fs::path canon = fs::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : canon;
}

bool endsWithAny(const std::string& name, const std::vector<std::string>& exts) {
  std::string lower = core::ToLowerASCII(name);
  for (const std::string& e : exts) {
    // The strict comparison refuses a name that is nothing but the extension. Only the name is
    // lowered, so exts must be lower case already.
    if (lower.size() > e.size() && lower.ends_with(e)) return true;
  }
  return false;
}

std::string orList(const std::vector<std::string>& exts) {
  std::string out;
  for (size_t i = 0; i < exts.size(); ++i) {
    // Three endings read ".a, .b or .c", two read ".a or .b".
    if (i > 0) out += i + 1 == exts.size() ? " or " : ", ";
    out += exts[i];
  }
  return out;
}

core::Status checkOutput(const Planned& p, const OutputRule& rule) {
  std::error_code ec;
  fs::path out(p.Output);
  // status follows symbolic links, so a link to a regular file passes and a dangling link counts
  // as not existing.
  auto st = fs::status(out, ec);
  if (fs::exists(st)) {
    if (!fs::is_regular_file(st)) {
      return core::Error(p.Output + " exists and is not a regular file; it is not replaced");
    }
    if (rule.CheckExisting) CORE_TRY(rule.CheckExisting(p.Output));
  }
  fs::path dir = out.parent_path();
  // A bare file name has no parent path and belongs to the current folder.
  if (dir.empty()) dir = ".";
  if (!fs::is_directory(dir, ec)) {
    return core::Error("cannot write " + p.Output + ": the folder " + dir.string() +
                       " does not exist");
  }
  // A read-only folder, a name too long for the system: found now rather
  // than after the work.
  return core::CheckWritable(out);
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  bool hasA = fs::exists(a, ea), hasB = fs::exists(b, eb);
  if (hasA && hasB) {
    std::error_code ec;
    bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  // One path exists and the other does not, so they cannot name the same file. If both exist but
  // equivalent failed, the names decide below.
  if (hasA != hasB) return false;
  return normalised(a) == normalised(b);
}

core::Result<std::vector<Planned>> PlanOutputs(const std::string& name,
                                               const std::vector<std::string>& inputs,
                                               const OutputRule& rule) {
  for (const std::string& in : inputs) {
    CORE_TRY(core::CheckReadableFile(in));
    if (rule.CheckInput) CORE_TRY(rule.CheckInput(in));
  }
  // Checked even where several inputs make the name unused: a name without
  // the output's extension is most likely a model or print left out of the
  // inputs ("-slice a.stl b.stl c.stl" would slice only two of three).
  if (name != "-auto" && !endsWithAny(name, rule.Extensions)) {
    return core::Error(core::Sprintf(
        "the output of %s must end in %s, not %s (the output name comes right after %s)",
        rule.Flag.c_str(), orList(rule.Extensions).c_str(), core::Quote(name).c_str(),
        rule.Flag.c_str()));
  }
  std::vector<Planned> plan;
  for (const std::string& in : inputs) {
    plan.push_back({in, OutputPath(name, in, inputs.size(), rule.Suffix)});
  }
  for (size_t i = 0; i < plan.size(); ++i) {
    const Planned& p = plan[i];
    for (const std::string& in : inputs) {
      if (SameFile(p.Output, in)) {
        return core::Error("the output " + p.Output + " would replace the input " + in);
      }
    }
    // Looking only at earlier entries compares each pair of outputs once.
    for (size_t j = 0; j < i; ++j) {
      if (SameFile(p.Output, plan[j].Output)) {
        return core::Error("the inputs " + plan[j].Input + " and " + p.Input +
                           " would both be written to " + p.Output);
      }
    }
    CORE_TRY(checkOutput(p, rule));
  }
  return plan;
}

}  // namespace cli
