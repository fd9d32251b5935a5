#include "ui/viewer/suggest.h"

#include <epoxy/gl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/file.h"
#include "core/text.h"
#include "ui/shell/app.h"
#include "ui/shell/filebrowser.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/view3d.h"

namespace ui {

std::string adviceKey(const analysis::Stats* stats, const resin::Profile* resin, float minArea,
                      float minVol, size_t profiles) {
  // Floats in shortest round-trip form, so that any change shows.
  return core::Sprintf("%p|%p|", static_cast<const void*>(stats), static_cast<const void*>(resin)) +
         core::FormatG(double(minArea)) + "|" + core::FormatG(double(minVol)) + "|" +
         std::to_string(profiles);
}

std::shared_ptr<const advice::Advice> adviceFor(App& app, document& d,
                                                std::chrono::steady_clock::time_point now) {
  resin::ProfilePtr r = app.resin();
  static const std::vector<resin::ProfilePtr> none;
  const std::vector<resin::ProfilePtr>& all = app.resins ? app.resins->Profiles : none;
  const std::string key =
      adviceKey(d.stats.get(), r.get(), d.issues.minArea, d.cavs.minVol, all.size());
  if (d.adv && key == d.advKey && now - d.advAt <= kAdviceMaxAge) return d.adv;
  d.adv = std::make_shared<const advice::Advice>(advice::Build(
      *d.file, d.stats.get(), r.get(), all, double(d.issues.minArea), double(d.cavs.minVol)));
  d.advKey = key;
  d.advAt = now;
  // The key names these two by address: holding them keeps the addresses
  // theirs until the next rebuild.
  d.advHeld[0] = d.stats;
  d.advHeld[1] = r;
  return d.adv;
}

std::shared_ptr<const advice::Advice> adviceFor(App& app, document& d) {
  return adviceFor(app, d, std::chrono::steady_clock::now());
}

std::string reportName(std::string_view path) {
  size_t cut = path.size();
  for (size_t i = path.size(); i-- > 0;) {
    const char c = path[i];
    if (c == '/' || c == '\\') break;
    if (c == '.') {
      cut = i;
      break;
    }
  }
  return std::string(path.substr(0, cut)) + "-report.html";
}

report::Input reportJob::input() const {
  report::Input in;
  in.File = file.get();
  in.Stats = stats.get();
  in.Advice = adv.get();
  in.Resin = resin.get();
  in.Snapshot = snap.Pix.empty() ? nullptr : &snap;
  in.Version = version;
  in.Now = now;
  return in;
}

reportJob captureReport(App& app, document& d) {
  reportJob j;
  j.file = d.file;
  j.stats = d.stats;
  // Profiles may be edited in place on this thread while the report is
  // written: the job takes copies of the ones it names.
  auto adv = std::make_shared<advice::Advice>(*adviceFor(app, d));
  for (advice::ResinOption& o : adv->Options)
    if (o.Profile) o.Profile = std::make_shared<resin::Profile>(*o.Profile);
  j.adv = std::move(adv);
  if (resin::ProfilePtr r = app.resin()) j.resin = std::make_shared<const resin::Profile>(*r);
  j.snap = snapshot(d.view);
  j.version = app.host.Version;
  j.now = std::chrono::system_clock::now();
  return j;
}

// Rendered whole, then written through a temporary renamed over the target.
core::Status writeReport(const std::string& path, const report::Input& in) {
  auto page = report::Render(in);
  if (!page.ok()) return page.error();
  return core::WriteFileAtomic(path, *page, ".tmp");
}

void exportReport(App& app) {
  std::shared_ptr<document> d = openDoc(app);
  if (!d) return;
  auto job = std::make_shared<const reportJob>(captureReport(app, *d));
  std::shared_ptr<workQueue> q = app.queue;
  App* a = &app;
  saveFileAsk(app, "Export report", reportName(d->file->Path), "HTML report", ".html",
              [job, q, a](const std::string& path) {
                core::Status st = writeReport(path, job->input());
                // The outcome is shown on the interface thread; the queue
                // only runs while the application exists.
                q->Post([a, st, path] {
                  if (!st.ok())
                    a->errorMsg = "report: " + st.error().Message();
                  else
                    a->status = "Report saved: " + path;
                });
              });
}

slice::Image snapshot(const view3D& v) {
  slice::Image img;
  if (v.colorTex == 0 || v.fboW <= 0 || v.fboH <= 0) return img;
  const size_t row = size_t(v.fboW) * 4;
  std::vector<uint8_t> buf(row * size_t(v.fboH));
  glBindTexture(GL_TEXTURE_2D, v.colorTex);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  img.W = v.fboW;
  img.H = v.fboH;
  img.Pix.resize(buf.size());
  // GL's rows start at the bottom.
  for (int i = 0; i < v.fboH; i++)
    std::memcpy(img.Pix.data() + size_t(v.fboH - 1 - i) * row, buf.data() + size_t(i) * row, row);
  return img;
}

namespace {

// The byte length of a white-space character at s[i], 0 when there is none
// (ASCII white space, NEL, no-break space and the Unicode space separators).
size_t spaceAt(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && at(1) == 0x80) {
    const unsigned char t = at(2);
    if ((t >= 0x80 && t <= 0x8A) || t == 0xA8 || t == 0xA9 || t == 0xAF) return 3;
  }
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  return 0;
}

}  // namespace

std::string wrap(std::string_view s, size_t w) {
  std::string out;
  size_t col = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (size_t n = spaceAt(s, i)) {
      i += n;
      continue;
    }
    size_t j = i;
    while (j < s.size() && spaceAt(s, j) == 0) j++;
    const size_t n = j - i;
    if (col > 0) {
      if (col + n > w) {
        out += '\n';
        col = 0;
      } else {
        out += ' ';
        col++;
      }
    }
    out.append(s.substr(i, n));
    col += n;
    i = j;
  }
  return out;
}

}  // namespace ui
