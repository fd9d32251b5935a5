#include "ui/viewer/analyze.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>

#include "core/text.h"
#include "ui/kit/fonts.h"
#include "ui/kit/layoutlog.h"
#include "ui/kit/plot.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/shell/shell.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/info.h"
#include "ui/viewer/issues.h"
#include "ui/viewer/plots.h"
#include "ui/viewer/suggest.h"
#include "ui/viewer/viewport.h"

namespace ui {
namespace {

const ImVec4 kLayerLine(1.0f, 0.75f, 0.2f, 1.0f);
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The document the workspace shows: the open print file, else the selected
// model's layer preview.
std::shared_ptr<document> workspaceDoc(App& app) {
  if (openDoc(app)) return openDoc(app);
  if (app.model()) return app.rooms->previewDoc(app);
  return nullptr;
}

// A model is being prepared and its layer preview is what is shown.
bool modelShown(const App& app) { return !openDoc(app) && app.model(); }

// The navigation column's width: 220 pt, narrower in a narrow workspace
// down to what its widest row needs (label, badge and paddings), so that the
// section keeps room for its cards.
float navWidth(float w) {
  const float natural = textSize(fontRegular, "Islands & cavities", 13).x +
                        textSize(fontMedium, "000", 11).x + px(12 + 12 + 10 + 12 + 20);
  return std::clamp(w * 0.25f, std::min(natural, px(220)), px(220));
}

void navigation(App& app, const document* d, float x, float y, float side, float h) {
  region(
      "##nav",
      [&] {
        edge(ImVec2(x + side - 0.5f, y), ImVec2(x + side - 0.5f, y + h));
        if (!d) return;
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, px(2)));
        shellState& sh = app.sh;
        const int issues = int(d->issues.shown.size() + d->cavs.shown.size());
        auto row = [&](const char* label, analyzeSection s, int count, const ImVec4& text,
                       const ImVec4& fill) {
          if (navRow(label, sh.sec == s, count, text, fill)) sh.sec = s;
        };
        row("Summary", analyzeSection::summary, 0, colText, colRaised);
        row("Islands & cavities", analyzeSection::issues, issues, colWarn, colWarnBg);
        if (issues > 0)
          itemTooltip(badgeWords(int(d->issues.shown.size()), int(d->cavs.shown.size())));
        row("Layer plots", analyzeSection::plots, 0, colText, colRaised);
        if (openDoc(app)) row("File info", analyzeSection::fileInfo, 0, colText, colRaised);
        ImGui::PopStyleVar();
      },
      x, y, side, h, colRail, px(10), px(18));
}

// The area chart of the summary, w × 150 pt.
void areaChart(App& app, document& d, float w) {
  plotData& p = d.plots;
  if (p.area.empty()) return;
  if (plot::BeginPlot("##sumarea", ImVec2(w, px(150)),
                      plot::NoTitle | plot::NoLegend | plot::NoMouseText | plot::NoMenus)) {
    plot::SetupAxes(nullptr, "mm\xC2\xB2", plot::AutoFit | plot::NoLabel | plot::Whole | plot::Room,
                    plot::AutoFit | plot::FromZero | plot::Room);
    setupPrintSpan(d);
    const int n = int(p.area.size());
    plot::PlotShaded("area", p.area.data(), n);
    plot::PlotLine("area", p.area.data(), n);
    islandMarkers(d.issues.shown, &p.area, p.markX, p.markY);
    islandScatter(p.markX, p.markY, d);
    double x = d.layer;
    if (plot::DragLineX(0, &x, kLayerLine))
      requestLayer(app, layerAt(x));
    else if (plot::IsPlotHovered() && ImGui::IsMouseClicked(0))
      requestLayer(app, layerAt(plot::GetPlotMousePos().x));
    plot::EndPlot();
  }
  hint("Click to go to a layer; dots are islands.");
}

// The print times of the plans, each with its layer count, and under them
// what the advice says of print time (a faster preset, or a slicer's time
// that disagrees with ours). Drawn only with a plan to compare with.
bool showsPlans(const advice::Advice& a) { return a.Plans.size() >= 2; }

void plansList(const advice::Advice& a, float w) {
  if (!showsPlans(a)) return;
  ImGui::Dummy(ImVec2(1, px(14)));
  caption("Print time");
  for (const advice::Plan& p : a.Plans) {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const float rowH = px(22);
    const ImVec2 ns = textSize(fontRegular, p.Name, 12);
    drawText(dl(), fontRegular, p.Name, 12, o.x, o.y + (rowH - ns.y) / 2, colTextSoft);
    // Times are estimates, except for one there is none of.
    const std::string time = advice::FmtDuration(p.Time);
    const std::string right =
        core::Sprintf("%lld layers \xC2\xB7 %s%s", (long long)p.Layers,
                      p.Time > advice::Duration::zero() ? "~" : "", time.c_str());
    const ImVec2 rs = textSize(fontMono, right, 12);
    drawText(dl(), fontMono, right, 12, o.x + w - rs.x, o.y + (rowH - rs.y) / 2, colText);
    ImGui::Dummy(ImVec2(std::max(1.0f, w), rowH));
  }
  for (const advice::Item& it : a.Items) {
    if (it.Topic == "Print time") hint(it.Message);
  }
}

}  // namespace

std::string badgeWords(int islands, int cavities) {
  return core::Sprintf("%d island%s and %d cavit%s listed", islands, islands == 1 ? "" : "s",
                       cavities, cavities == 1 ? "y" : "ies");
}

int warnings(const advice::Advice& a) {
  int n = 0;
  for (const advice::Item& it : a.Items) n += int(it.Severity) == 2;
  return n;
}

verdictText verdictFor(int n, bool model) {
  verdictText v;
  v.n = n;
  if (n <= 0) {
    v.title = "Ready to print";
    v.line = "No islands, resin traps or suction cups, and the settings suit the resin.";
    v.badge = "\xE2\x9C\x93";
    return v;
  }
  v.title = core::Sprintf("%d thing%s to fix before printing", n, n == 1 ? "" : "s");
  v.line = model ? "Show jumps to the spot; the button next to it fixes it."
                 : "Show jumps to the spot. Fix them in the slicer, then open the file again.";
  v.badge = std::to_string(n);
  return v;
}

verdictText failedVerdict(const std::string& why) {
  verdictText v;
  v.failed = true;
  v.title = "The check failed";
  v.line = why;
  v.badge = "!";
  return v;
}

verdictText cannotPrintVerdict(const std::string& why, int n) {
  verdictText v;
  v.n = std::max(n, 1);
  v.title = "This file cannot be printed";
  v.line = why;
  if (!v.line.empty()) v.line[0] = char(std::toupper(static_cast<unsigned char>(v.line[0])));
  v.line += ".";
  v.badge = "!";
  return v;
}

std::vector<issueAction> issueActionLabels(const std::string& topic, int64_t layer, bool model) {
  std::vector<issueAction> a;
  // Nothing in the program mends a file that cannot be printed.
  if (topic == "Cannot print") return a;
  if (layer >= 0) a.push_back({"Show", nullptr});
  if (model) {
    if (topic == "Islands")
      a.push_back({"Add supports", nullptr});
    else if (topic == "Area jump" || topic == "Peel force")
      a.push_back({std::string("Re-orient") + kEllipsis, nullptr});
    else if (topic == "Resin traps" || topic == "Suction cups")
      a.push_back({std::string("Add holes") + kEllipsis, nullptr});
    else
      a.push_back({std::string("Print settings") + kEllipsis, nullptr});
  } else if (layer < 0) {
    a.push_back({std::string("Resin") + kEllipsis, nullptr});
  }
  return a;
}

bool accentButton(const std::string& label, float w, float h) {
  hitState s = hit(label, w, h);
  const ImVec4 fill = s.held      ? hex(0x3079B8)
                      : s.hovered ? ImVec4(0.1725f, 0.2902f, 0.4f, 1.0f)
                                  : hex(0x23384D);
  rectFill(dl(), s.min.x, s.min.y, s.max.x, s.max.y, fill, 7);
  drawTextCentered(dl(), fontMedium, visible(label), 12, s.min.x, s.min.y, s.max.x, s.max.y,
                   colHighlight);
  focusRing(s.min.x, s.min.y, s.max.x, s.max.y, 7);
  return s.clicked;
}

void showIssue(App& app, document& d, const std::string& topic, int64_t layer) {
  if (topic == "Islands" && !d.issues.shown.empty())
    gotoIsland(app, 0);
  else
    requestLayer(app, int(std::clamp<int64_t>(layer, 0, INT_MAX)));
  app.sh.ws = workspaceTab::preview;
  viewMode& mode = app.sh.mode(workspaceTab::preview);
  if (mode == viewMode::view3D) mode = viewMode::layers;
}

void issueRow(App& app, document& d, int severity, const std::string& topic,
              const std::string& message, int64_t layer, float W) {
  std::vector<issueAction> acts = issueActionLabels(topic, layer, modelShown(app));
  for (issueAction& a : acts) {
    const std::string& l = a.label;
    App* ap = &app;
    document* dp = &d;
    if (l == "Show") {
      a.run = [ap, dp, topic, layer] { showIssue(*ap, *dp, topic, layer); };
    } else if (l == "Add supports") {
      // The preparation workspace switches supports on and prepares.
      a.run = [ap] { ap->run(command::addSupports); };
    } else if (l.rfind("Re-orient", 0) == 0) {
      a.run = [ap] { openModal(*ap, kOrientDialog); };
    } else if (l.rfind("Add holes", 0) == 0) {
      a.run = [ap] { ap->run(command::holesTool); };
    } else if (l.rfind("Print settings", 0) == 0) {
      a.run = [ap] { openModal(*ap, kPrintDialog); };
    } else {
      a.run = [ap] { openModal(*ap, kResinDialog); };
    }
  }
  std::vector<float> bw;
  float B = 0;
  for (const issueAction& a : acts) {
    bw.push_back(textSize(fontRegular, visible(a.label), 12).x + px(28));
    B += bw.back() + px(8);
  }
  // The message wraps left of the buttons; where that leaves it too narrow
  // to read, the buttons go under it and it takes the card's whole width.
  float T = std::max(1.0f, W - px(28) - px(22) - B - px(8));
  const bool stacked = !acts.empty() && T < px(260);
  if (stacked) T = std::max(1.0f, W - px(36) - px(14));
  auto [fnt, fpx] = fontAt(fontRegular, 12);
  const ImVec2 ms =
      fnt->CalcTextSizeA(fpx, FLT_MAX, T, message.c_str(), message.c_str() + message.size());
  const float R =
      stacked ? px(34) + ms.y + px(12) + px(32) + px(14) : std::max(px(48) + ms.y, px(64));
  const ImVec2 o = ImGui::GetCursorScreenPos();
  const float x0 = o.x, y0 = o.y;
  ImDrawList* d0 = dl();
  rectFill(d0, x0, y0, x0 + W, y0 + R, colRaised, 10);
  const ImVec4 dot = severity == 2 ? colWarn : severity == 1 ? colHighlight : colMuted;
  d0->AddCircleFilled(ImVec2(x0 + px(19), y0 + px(22)), px(5), u32(dot), 12);
  drawText(d0, fontSemiBold, topic, 13, x0 + px(36), y0 + px(14), colText);
  const ImVec2 topicSize = textSize(fontSemiBold, topic, 13);
  noteLaid("topic: ", topic, ImVec2(x0 + px(36), y0 + px(14)),
           ImVec2(x0 + px(36) + topicSize.x, y0 + px(14) + topicSize.y));
  d0->AddText(fnt, fpx, ImVec2(x0 + px(36), y0 + px(34)), u32(colMuted), message.c_str(),
              message.c_str() + message.size(), T);
  noteLaid("message: ", topic, ImVec2(x0 + px(36), y0 + px(34)),
           ImVec2(x0 + px(36) + ms.x, y0 + px(34) + ms.y));
  float bx = x0 + W - px(14) - B + px(8);
  const float by = stacked ? y0 + px(34) + ms.y + px(12) : y0 + px(14);
  for (size_t i = 0; i < acts.size(); i++) {
    ImGui::SetCursorScreenPos(ImVec2(bx, by));
    const bool last = i + 1 == acts.size();
    const bool clicked = last && acts[i].label != "Show"
                             ? accentButton(acts[i].label, bw[i], px(32))
                             : secondaryButton(acts[i].label, bw[i] / uiScale, 32);
    if (clicked && acts[i].run) acts[i].run();
    bx += bw[i] + px(8);
  }
  ImGui::SetCursorScreenPos(ImVec2(x0, y0));
  ImGui::Dummy(ImVec2(std::max(1.0f, W), R + px(8)));
}

// The verdict card, W wide at the cursor: badge, title and line, and the
// report button at the right. Where the title and the button do not fit
// side by side the button goes under the text, and the texts wrap: the
// card grows with them.
void verdictCard(App& app, const verdictText& v, bool warn, bool exportButton, float W) {
  const ImVec2 o = ImGui::GetCursorScreenPos();
  const float x0 = o.x, y0 = o.y, tx = x0 + px(72);
  const float buttonW = px(150), buttonH = px(34);
  const float titleW = textSize(fontSemiBold, v.title, 15).x;
  const bool beside = !exportButton || tx + titleW + px(16) + buttonW + px(16) <= x0 + W;
  const float textRight = x0 + W - px(16) - (exportButton && beside ? buttonW + px(16) : 0);
  const float colW = std::max(1.0f, textRight - tx);
  auto [tf, tpx] = fontAt(fontSemiBold, 15);
  auto [lf, lpx] = fontAt(fontRegular, 12);
  const char* title = v.title.c_str();
  const char* line = v.line.c_str();
  const ImVec2 ts = tf->CalcTextSizeA(tpx, FLT_MAX, colW, title, title + v.title.size());
  const ImVec2 ls = lf->CalcTextSizeA(lpx, FLT_MAX, colW, line, line + v.line.size());
  // The line starts 24 pt below a one-line title, as in the wide card.
  const float lineY = y0 + px(18) + std::max(ts.y + px(5), px(24));
  float H = std::max(px(76), lineY + ls.y + px(16) - y0);
  const float buttonY = beside ? y0 + (H - buttonH) / 2 : y0 + H - px(4);
  if (!beside) H += buttonH + px(12);
  ImDrawList* d0 = dl();
  rectFill(d0, x0, y0, x0 + W, y0 + H, colRaised, 10);
  const ImVec2 c(x0 + px(38), y0 + px(38));
  const float r = px(20);
  d0->AddCircleFilled(c, r, u32(warn ? colWarnBg : colGoodFill), 32);
  drawTextCentered(d0, fontSemiBold, v.badge, 15, c.x - r, c.y - r, c.x + r, c.y + r,
                   warn ? colWarn : colGood);
  noteLaid("verdict badge", ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r));
  d0->AddText(tf, tpx, ImVec2(tx, y0 + px(18)), u32(colText), title, title + v.title.size(), colW);
  noteLaid("verdict title", ImVec2(tx, y0 + px(18)), ImVec2(tx + ts.x, y0 + px(18) + ts.y));
  d0->AddText(lf, lpx, ImVec2(tx, lineY), u32(colMuted), line, line + v.line.size(), colW);
  noteLaid("verdict line", ImVec2(tx, lineY), ImVec2(tx + ls.x, lineY + ls.y));
  if (exportButton) {
    ImGui::SetCursorScreenPos(ImVec2(beside ? x0 + W - px(16) - buttonW : tx, buttonY));
    if (secondaryButton("Export HTML report", 150, 34)) exportReport(app);
  }
  ImGui::SetCursorScreenPos(ImVec2(x0, y0));
  ImGui::Dummy(ImVec2(std::max(1.0f, W), H + px(14)));
}

void summaryBody(App& app, document& d) {
  if (!d.stats && d.statsError.empty()) {
    hint(analysingText(d, "Checking the layers"));
    return;
  }
  // A failed analysis measured nothing: the card says why, and what comes
  // from the file alone (settings findings, print times) is still shown.
  const bool failed = !d.stats;
  const std::shared_ptr<const advice::Advice> adv = adviceFor(app, d);
  const float W = std::min(availW(), px(860));
  const verdictText v = failed ? failedVerdict(d.statsError)
                        : !adv->CannotPrint.empty()
                            ? cannotPrintVerdict(adv->CannotPrint, warnings(*adv))
                            : verdictFor(warnings(*adv), modelShown(app));
  const bool warn = v.failed || v.n > 0;
  const bool exportButton = openDoc(app) && !failed;

  verdictCard(app, v, warn, exportButton, W);

  // One row per finding; the print time has its own list below when there
  // are plans to compare.
  for (size_t i = 0; i < adv->Items.size(); i++) {
    const advice::Item& it = adv->Items[i];
    if (it.Topic == "Print time" && showsPlans(*adv)) continue;
    ImGui::PushID(int(i));
    issueRow(app, d, int(it.Severity), it.Topic, it.Message, it.Layer, W);
    ImGui::PopID();
  }

  if (failed) {
    hint("Areas, islands, resin traps and suction cups could not be measured.");
  } else if (!d.plots.area.empty()) {
    ImGui::Dummy(ImVec2(1, px(10)));
    caption("Area per layer");
    areaChart(app, d, W);
  }
  plansList(*adv, W);
  ImGui::Dummy(ImVec2(1, px(10)));
  if (linkButton("Compare resins for this print")) {
    openModal(app, kResinDialog);
    app.sh.m.resinTab = 3;
  }
}

void analyzeWorkspace(App& app, float x, float y, float w, float h) {
  std::shared_ptr<document> d = workspaceDoc(app);
  const float side = navWidth(w);
  navigation(app, d.get(), x, y, side, h);
  const float sx = x + side, sw = w - side;
  if (!d) {
    region(
        "##section", [&] { emptyPane(app, sx, y, sw, h); }, sx, y, sw, h, colPanel, 0, 0);
    return;
  }
  analyzeSection sec = app.sh.sec;
  if (sec == analyzeSection::fileInfo && !openDoc(app)) sec = analyzeSection::summary;
  scrollRegion(
      "##section",
      [&] {
        switch (sec) {
          case analyzeSection::issues:
            issuesBody(app);
            break;
          case analyzeSection::plots:
            plotsBody(app);
            break;
          case analyzeSection::fileInfo:
            infoBody(app);
            break;
          case analyzeSection::summary:
            summaryBody(app, *d);
            break;
        }
      },
      sx, y, sw, h, colPanel, sw < px(560) ? px(16) : px(28), px(22));
}

}  // namespace ui
