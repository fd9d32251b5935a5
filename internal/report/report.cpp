/*
 * Builds the report page by filling a mustache template with values formatted as text. Write
 * checks the required pointers and the template, has pageData gather the values, and streams the
 * rendered pieces out. Render collects that output in a string, and WriteFile stores the string
 * once it is complete. The put helpers add their keys to one shared data object. A key left unset
 * hides its section in mustache, which is how absent values disappear from the page.
 */
#include "report/report.h"

#include <ctime>
#include <filesystem>
#include <kainjow/mustache.hpp>
#include <mutex>
#include <sstream>

#include "core/base64.h"
#include "core/file.h"
#include "core/money.h"
#include "core/text.h"
#include "slice/png.h"

namespace report {

// The bytes of report.html, compiled into the library by the build.
extern const unsigned char kTemplate[];
extern const size_t kTemplateSize;

namespace {

namespace mu = kainjow::mustache;
using core::Sprintf;

std::string f1(double v) { return Sprintf("%.1f", v); }
std::string f2(double v) { return Sprintf("%.2f", v); }
std::string f3(double v) { return Sprintf("%.3f", v); }
std::string num(int64_t v) { return std::to_string(v); }

// Z of a layer with two decimals; empty outside the file's layers.
std::string zText(const slice::File& f, int64_t layer) {
  // The range is tested before the cast, since a negative layer would become a huge index.
  if (layer < 0 || layer >= f.LayerCount()) return "";
  return f2(f.Layers[static_cast<size_t>(layer)].Z);
}

// The pixel pitch is in micrometres, so dividing by 1000 gives millimetres: 100 px at a pitch of
// 50 is "5.0".
std::string mmx(const slice::File& f, double px) { return f1(px * f.Printer.PixelX / 1000); }
std::string mmy(const slice::File& f, double px) { return f1(px * f.Printer.PixelY / 1000); }

// Year-month-day hour:minute in local time. std::localtime shares one buffer
// per process, so calls are serialised.
std::string dateText(std::chrono::system_clock::time_point t) {
  static std::mutex m;
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  // Held until the function returns, because tm points into the shared buffer that strftime still
  // has to read.
  std::lock_guard<std::mutex> lock(m);
  std::tm* tm = std::localtime(&tt);
  if (tm == nullptr) return "";
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", tm);
  return buf;
}

std::string subtitle(const Input& in) {
  const slice::File& f = *in.File;
  std::vector<std::string> parts;
  if (!f.Printer.Name.empty()) parts.push_back(f.Printer.Name);
  parts.push_back(core::Counted(f.LayerCount(), "layer", "layers"));
  parts.push_back(f2(f.HeightMM()) + " mm");
  if (in.Resin != nullptr) parts.push_back(in.Resin->Name);
  std::string s;
  // The separator is added only once s holds text, so the line does not begin with a dot when the
  // printer name is missing.
  for (const std::string& p : parts) s += (s.empty() ? "" : " · ") + p;
  return s;
}

// The settings read back from the layers. A setting the layers do not give
// (0, as on a file of bottom layers only) is left out rather than shown as 0.
void putSettings(mu::data& d, const slice::File& f) {
  slice::Settings s = f.Settings();
  if (s.LayerHeight != 0) d.set("layerHeight", f3(s.LayerHeight) + " mm");
  if (s.Exposure != 0) d.set("exposure", f2(s.Exposure) + " s");
  if (s.Layers != 0) d.set("bottom", advice::FmtBottom(s));
  // One known lift value is enough to show the line. The second lift stage comes from the file
  // itself, not from the settings gathered above.
  if (s.LiftHeight != 0 || s.LiftSpeed != 0) {
    d.set("lift", advice::FmtLift(s.LiftHeight, s.LiftSpeed, f.Lift2.Height, f.Lift2.Speed));
  }
  d.set("slicer", f.Summary.Software.empty() ? "–" : f.Summary.Software);
  d.set("printTime", advice::FmtDuration(f.Summary.PrintTime));
}

// Adds two independent sections: the measured statistics, if there are any, and the weight and
// cost of the selected resin. The latter come from the advice, so they can appear without
// statistics.
void putMaterial(mu::data& d, const Input& in) {
  if (in.Stats != nullptr) {
    mu::data st;
    st.set("volume", advice::FmtVolumeML(in.Stats->VolumeML));
    st.set("maxArea", advice::FmtAreaMM2(in.Stats->MaxArea));
    st.set("maxLayer", num(in.Stats->MaxLayer));
    d.set("stats", st);
  }
  for (const advice::ResinOption& o : in.Advice->Options) {
    // The first selected option that has a profile wins, and the break below ends the search. A
    // weight or cost of 0 counts as unknown and is left out.
    if (!o.Selected || o.Profile == nullptr) continue;
    mu::data sel;
    sel.set("resin", o.Profile->Name);
    if (o.WeightG != 0) sel.set("weight", advice::FmtWeightG(o.WeightG));
    if (o.Cost != 0) sel.set("cost", core::FormatMoney(o.Cost, o.Profile->Currency));
    d.set("selected", sel);
    break;
  }
}

void putItems(mu::data& d, const advice::Advice& a) {
  mu::list items;
  for (const advice::Item& i : a.Items) {
    mu::data it;
    it.set("sev", resin::SeverityName(i.Severity));
    it.set("topic", i.Topic);
    it.set("message", i.Message);
    items.push_back(it);
  }
  // Mustache repeats a list section for each row, so whatever surrounds the rows once needs this
  // separate flag.
  d.set("hasItems", !items.empty());
  d.set("items", items);
}

void putPlans(mu::data& d, const advice::Advice& a) {
  // A single plan leaves nothing to compare, so the section needs at least two.
  d.set("hasPlans", a.Plans.size() >= 2);
  mu::list plans;
  for (const advice::Plan& p : a.Plans) {
    mu::data it;
    it.set("name", p.Name);
    it.set("layerHeight", f2(p.LayerHeight));
    it.set("layers", num(p.Layers));
    it.set("time", advice::FmtDuration(p.Time));
    plans.push_back(it);
  }
  d.set("plans", plans);
}

void putOptions(mu::data& d, const advice::Advice& a) {
  mu::list opts;
  for (const advice::ResinOption& o : a.Options) {
    // Options without a profile have no name or currency to show. The flag below tests the rows
    // built, not a.Options, so a list of nothing but such options hides the table.
    if (o.Profile == nullptr) continue;
    const resin::Profile& p = *o.Profile;
    mu::data it;
    it.set("name", p.Name);
    it.set("cost", o.Cost != 0 ? core::FormatMoney(o.Cost, p.Currency) : "–");
    it.set("weight", o.WeightG != 0 ? advice::FmtWeightG(o.WeightG) : "");
    it.set("time", advice::FmtDuration(o.Time));
    it.set("elongation", p.Elongation.Set() ? p.Elongation.String() + " %" : "");
    it.set("wash", p.Wash);
    it.set("selected", o.Selected);
    opts.push_back(it);
  }
  d.set("hasOptions", !opts.empty());
  d.set("options", opts);
}

// The cavity and island tables list this many rows at most; the heading
// then gives the whole count.
constexpr size_t kListedRows = 100;

// "Islands", or "Islands (first 100 of 250)" for a list that is cut.
std::string listHeading(const char* title, size_t all) {
  std::string heading = title;
  if (all > kListedRows) heading += core::Sprintf(" (first %zu of %zu)", kListedRows, all);
  return heading;
}

// Puts traps and cups into one table under a shared row limit. Traps are added first, so they are
// the last to be cut: 3 traps and 17,424 cups give 3 and 97 rows.
void putCavities(mu::data& d, const Input& in) {
  const slice::File& f = *in.File;
  // Counted before the cut, because the heading reports the full number.
  const size_t all = in.Advice->Traps.size() + in.Advice->Cups.size();
  mu::list rows;
  auto add = [&](const analysis::Cavity& c, const char* kind) {
    // Once the table is full, further calls do nothing.
    if (rows.size() >= kListedRows) return;
    mu::data it;
    it.set("kind", kind);
    it.set("first", num(c.FirstLayer));
    it.set("last", num(c.LastLayer));
    it.set("volume", advice::FmtVolumeML(c.VolumeML()));
    it.set("area", f1(c.MaxAreaMM2));
    it.set("x", mmx(f, c.CX));
    it.set("y", mmy(f, c.CY));
    rows.push_back(it);
  };
  for (const analysis::Cavity& c : in.Advice->Traps) add(c, "resin trap");
  for (const analysis::Cavity& c : in.Advice->Cups) add(c, "suction cup");
  d.set("hasCavities", !rows.empty());
  d.set("cavityHeading", listHeading("Cavities", all));
  d.set("cavities", rows);
}

void putIslands(mu::data& d, const Input& in) {
  const slice::File& f = *in.File;
  const std::vector<analysis::Island>& all = in.Advice->Islands;
  mu::list rows;
  for (size_t i = 0; i < all.size() && i < kListedRows; ++i) {
    const analysis::Island& is = all[i];
    mu::data it;
    it.set("layer", num(is.Layer));
    // An island on a layer the file does not have keeps its row and gets an empty height.
    it.set("z", zText(f, is.Layer));
    it.set("area", f3(is.AreaMM2));
    it.set("x", mmx(f, is.CX));
    it.set("y", mmy(f, is.CY));
    rows.push_back(it);
  }
  d.set("hasIslands", !rows.empty());
  d.set("islandHeading", listHeading("Islands", all.size()));
  d.set("islands", rows);
}

// Dereferences File and Advice without a check, so callers must test both first, as Write does.
mu::data pageData(const Input& in) {
  const slice::File& f = *in.File;
  mu::data d;
  d.set("name", std::filesystem::path(f.Path).filename().string());
  d.set("subtitle", subtitle(in));
  std::string snapshot = DataURI(in.Snapshot);
  // The last preview in the file is the one shown. The list is tested first because back() on an
  // empty vector is undefined.
  std::string preview = f.Previews.empty() ? "" : DataURI(&f.Previews.back());
  // An image that is missing or cannot be encoded gives an empty string. Its key then stays unset,
  // and the page is still made without that picture.
  if (!snapshot.empty()) d.set("snapshot", snapshot);
  if (!preview.empty()) d.set("preview", preview);
  d.set("hasPictures", !snapshot.empty() || !preview.empty());
  putSettings(d, f);
  putMaterial(d, in);
  d.set("islandCount", std::to_string(in.Advice->Islands.size()));
  d.set("trapCount", std::to_string(in.Advice->Traps.size()));
  d.set("cupCount", std::to_string(in.Advice->Cups.size()));
  putItems(d, *in.Advice);
  putPlans(d, *in.Advice);
  putOptions(d, *in.Advice);
  putCavities(d, in);
  putIslands(d, in);
  d.set("version", in.Version);
  d.set("date", dateText(in.Now));
  d.set("path", f.Path);
  // A factor that shows as 1.00 scales nothing the reader could see.
  const std::string factor = f2(in.Advice->TimeFactor);
  d.set("scaled", factor != "1.00");
  d.set("factor", factor);
  return d;
}

}  // namespace

std::string DataURI(const slice::Image* img) {
  if (img == nullptr) return "";
  // An encoder error is dropped here, so a bad picture does not fail the whole report.
  auto png = slice::EncodePNG(*img);
  if (!png.ok()) return "";
  return "data:image/png;base64," + core::Base64Encode(*png);
}

core::Status Write(std::ostream& out, const Input& in) {
  if (in.File == nullptr) return core::Error("no print file");
  if (in.Advice == nullptr) return core::Error("no advice");
  mu::mustache tmpl(std::string(reinterpret_cast<const char*>(kTemplate), kTemplateSize));
  // A template that does not parse is reported before anything reaches the stream.
  if (!tmpl.is_valid()) return core::Error("template: " + tmpl.error_message());
  try {
    mu::data d = pageData(in);
    tmpl.render(d, [&out](const std::string& s) { out << s; });
  } catch (const std::exception& e) {
    return core::Error(e.what());
  }
  // Rendering can also leave an error in the template, so its state is checked a second time.
  if (!tmpl.is_valid()) return core::Error("template: " + tmpl.error_message());
  // Buffered output may fail only when flushed, so the flush must come before the stream is
  // tested.
  out.flush();
  if (!out) return core::Error("write failed");
  return core::Ok();
}

core::Result<std::string> Render(const Input& in) {
  std::ostringstream out;
  CORE_TRY(Write(out, in));
  return out.str();
}

core::Status WriteFile(const std::filesystem::path& path, const Input& in) {
  // The page is complete in memory before the path is touched, so a rendering error returns
  // without any file work.
  auto page = Render(in);
  if (!page.ok()) return page.error();
  return core::WriteFileAtomic(path, *page, ".tmp");
}

}  // namespace report
