// The "Suggested orientations" dialog: preset choice, suggestion cards,
// the weight sliders and the advanced section with the trade-off charts.
#include "ui/workspace/suggestions/suggestions.h"

#include <imgui.h>

#include <algorithm>

#include "advice/advice.h"
#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/shell/resinsettings.h"
#include "ui/shell/shell.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/transform.h"

namespace ui {
namespace {

std::string timeText(double seconds) {
  // Written as a negated test so that NaN also shows as a dash, like zero and negative times.
  if (!(seconds > 0)) return "–";
  // advice::Duration is given nanoseconds, so 1.5 seconds become 1500000000.
  return "~" + advice::FmtDuration(advice::Duration(core::TruncToInt64(seconds * 1e9)));
}

void choosePreset(App& app, meshDoc& doc, int i) {
  doc.preset = i;
  // The weights have to be in the document before rerank, which takes no arguments and works from
  // what doc holds.
  doc.weights = orient::Presets[i].W;
  app.prefs.OrientPreset = i;
  app.savePrefs();
  doc.rerank();
}

bool oriCardView(App& app, meshDoc& doc, int index, bool selected, float w, float h,
                 const oriCard& card) {
  const float s = uiScale;
  // The hit area comes first because its rectangle and hover state decide how the rest of the card
  // is drawn. The sizes are kept at 1 or more for a very narrow dialog.
  hitState hs = hit(core::Sprintf("##oc%d", index), std::max(1.0f, w), std::max(1.0f, h));
  ImDrawList* d = dl();
  const float l = hs.min.x, t = hs.min.y, r = hs.max.x, b = hs.max.y;
  rectFill(d, l, t, r, b, hs.hovered && !selected ? colRaisedHover : colRaised, 10);
  if (selected) {
    d->AddRect(ImVec2(l + 1, t + 1), ImVec2(r - 1, b - 1), u32(colAccent), 10 * s, 0, 2 * s);
  } else {
    rectLine(d, l, t, r, b, colLine, 10);
  }
  std::string title = card.title;
  // The cast is needed because toupper is undefined for negative char values, which bytes outside
  // ASCII can be.
  for (char& c : title) c = char(std::toupper(static_cast<unsigned char>(c)));
  drawText(d, fontMedium, title, 11, l + 16 * s, t + 16 * s, selected ? colHighlight : colMuted);
  drawText(d, fontSemiBold, describe(card.c), 15, l + 16 * s, t + 34 * s, colText);

  const auto& prof = card.c.M.AreaProfile;
  const float m = *std::max_element(prof.begin(), prof.end());
  if (prof.size() >= 2 && m > 0) {
    const float sx = l + 16 * s, sy = t + 64 * s, sw = w - 32 * s, sh = 56 * s;
    rectFill(d, sx, sy, sx + sw, sy + sh, colBg, 6);
    const size_t n = prof.size();
    const uint32_t bar = u32(ImVec4(0.416f, 0.659f, 0.941f, 0.55f));
    for (size_t j = 0; j < n; j++) {
      const float x0 = sx + float(j) / float(n) * sw;
      // At least one pixel wide, so that the bars do not vanish when there are more bins than
      // pixels.
      const float x1 = std::max(sx + float(j + 1) / float(n) * sw, x0 + 1);
      // The bars are scaled to the card's own peak m, so their heights cannot be compared between
      // cards. The peak takes 48 of the strip's 56 units, leaving 4 above and 4 below; half the
      // peak takes 24.
      const float bh = (56 - 8) * s * prof[j] / m;
      d->AddRectFilled(ImVec2(x0, sy + sh - 4 * s - bh), ImVec2(x1, sy + sh - 4 * s), bar);
    }
  }
  // A layer height that is not set, zero or less, counts as 0.05 for the time estimate.
  const double secs =
      printSeconds(app.resin().get(), card.c.M.HeightMM, doc.pp.layerH > 0 ? doc.pp.layerH : 0.05);
  const std::string rows[4][2] = {
      {"Supports", core::Sprintf("~%.1f ml · %d tips", card.c.M.SupportML, card.c.M.Tips())},
      {"Print time", timeText(secs)},
      {"Height", core::Sprintf("%.0f mm", card.c.M.HeightMM)},
      {"Peak peel area", core::Sprintf("%.1f cm²", card.c.M.MaxAreaMM2 / 100)}};
  for (int i = 0; i < 4; i++) {
    // The four rows start 132, 154, 176 and 198 units below the card's top. The warning about the
    // printer takes the next step, 220, within the 272 that orientBody gives a card.
    const float y = t + (132 + 22 * i) * s;
    drawText(d, fontRegular, rows[i][0], 12, l + 16 * s, y, colMuted);
    const ImVec2 vs = textSize(fontMono, rows[i][1], 12);
    drawText(d, fontMono, rows[i][1], 12, r - 16 * s - vs.x, y, colText);
  }
  if (!card.c.M.Fits) {
    drawText(d, fontRegular, "Does not fit the printer", 12, l + 16 * s, t + 220 * s, colWarn);
  }
  return hs.clicked;
}

void orientWeights(meshDoc& doc) {
  caption("What matters");
  // A pointer to the member lets one loop both read and write the five weights.
  struct slot {
    const char* label;
    double orient::Weights::*f;
  };
  const slot slots[] = {{"Supports", &orient::Weights::Supports},
                        {"Print time", &orient::Weights::Time},
                        {"Peel force", &orient::Weights::Peel},
                        {"Support tips", &orient::Weights::Points},
                        {"Surface steps", &orient::Weights::Surface}};
  const float W = availW();
  const float colW = std::max(1.0f, (W - px(24)) / 2);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  bool changed = false;
  for (int i = 0; i < 5; i++) {
    // Fills two columns row by row: sliders 0 and 1, then 2 and 3, then 4 alone. That makes three
    // rows, the 3 in the cursor position after the loop.
    const int row = i / 2, col = i % 2;
    ImGui::SetCursorScreenPos(ImVec2(top.x + col * (colW + px(24)), top.y + row * px(52)));
    // Each slider gets a child window of the column's width. It also gives each its own ID scope,
    // which lets all five share the label "##ws".
    ImGui::BeginChild(core::Sprintf("##w%d", i).c_str(), ImVec2(colW, px(46)), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
    float v = float(doc.weights.*slots[i].f);
    if (sliderRow("##ws", slots[i].label, core::Sprintf("%.2f", v), v, 0, 1).changed) {
      // Written back only on a change, so that an untouched weight does not lose precision on its
      // way through float.
      doc.weights.*slots[i].f = v;
      changed = true;
    }
    ImGui::EndChild();
  }
  ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + 3 * px(52)));
  if (changed) {
    // The weights no longer match a preset, so none is shown as chosen. Reranking waits until the
    // loop is done and so runs once per frame at most.
    doc.preset = -1;
    doc.rerank();
  }
}

void orientBody(App& app, meshDoc& doc, std::vector<oriCard>& cards) {
  caption("Optimise for");
  std::vector<std::string> names;
  for (const orient::WeightPreset& p : orient::Presets) names.emplace_back(p.Name);
  segResult seg = segmented("##optfor", names, doc.preset, {}, 0, 32);
  if (seg.changed && seg.index >= 0) {
    choosePreset(app, doc, seg.index);
    // The cards hold copies of candidates, which the rerank in choosePreset has made stale. They
    // are built again before they are drawn, and the pick is kept inside the new list.
    cards = oriCards(app, doc);
    app.sh.m.oriPick = std::min(app.sh.m.oriPick, int(cards.size()) - 1);
  }
  ImGui::Dummy(ImVec2(1, px(14)));

  const int n = int(cards.size());
  const float W = availW();
  // n is at least 1 because the current orientation always has a card. With four cards, a width of
  // 1000 and gaps of 12, each card is 241 wide.
  const float cw = std::max(1.0f, (W - (n - 1) * px(12)) / n), ch = px(272);
  const ImVec2 rowTop = ImGui::GetCursorScreenPos();
  for (int i = 0; i < n; i++) {
    ImGui::SetCursorScreenPos(ImVec2(rowTop.x + i * (cw + px(12)), rowTop.y));
    // The click is known only after the card is drawn, so its highlight follows on the next frame.
    if (oriCardView(app, doc, i, i == app.sh.m.oriPick, cw, ch, cards[i])) app.sh.m.oriPick = i;
  }
  ImGui::SetCursorScreenPos(ImVec2(rowTop.x, rowTop.y + ch));
  // Moving the cursor alone does not extend an ImGui region; this item makes the scroll area
  // include the row of cards.
  ImGui::Dummy(ImVec2(1, px(14)));
  if (linkButton(app.sh.m.oriAdv ? "Hide advanced"
                                 : "Advanced: weights, trade-off chart and score map")) {
    app.sh.m.oriAdv = !app.sh.m.oriAdv;
  }
  if (app.sh.m.oriAdv) {
    ImGui::Dummy(ImVec2(1, px(10)));
    // A rerank from here reaches the cards on the next frame, when orientModal builds them again.
    orientWeights(doc);
    ImGui::Dummy(ImVec2(1, px(10)));
    ImGui::BeginChild("##trade", ImVec2(std::max(1.0f, availW()), px(300)), false);
    tradeoffBody(app);
    ImGui::EndChild();
  }
}

}  // namespace

orientState& orientOf(App& app) { return roomPart<orientState>(workOf(app).orient); }

std::vector<oriCard> oriCards(App& app, meshDoc& doc) {
  suggestionCache& c = orientOf(app).caches.of(doc);
  // The slider weights are not part of the key, because presetPicks ranks with the presets' own.
  // doc.top and doc.cur are read anew on each call and need no key either.
  const std::string key = core::Sprintf("%d|%zu|%d", doc.gen, doc.cands.size(), int(doc.busy));
  if (key != c.cardKey) {
    c.cardKey = key;
    c.cardPicks = presetPicks(doc.cands);
  }
  return cardsFrom(doc.top, c.cardPicks, doc.curName, doc.cur);
}

bool orientModal(App& app, float x, float y, float w, float h) {
  if (!workOf(app).mdoc) return true;
  // Holds the document for the whole call, so doc stays valid even if a handler changes the
  // selection.
  std::shared_ptr<meshDoc> keep = workOf(app).mdoc;
  meshDoc& doc = *keep;
  std::vector<oriCard> cards = oriCards(app, doc);
  app.sh.m.oriPick = std::clamp(app.sh.m.oriPick, 0, int(cards.size()) - 1);

  std::string subtitle;
  if (doc.busy) {
    const double total = double(doc.prog->Total.load()), done = double(doc.prog->Done.load());
    subtitle =
        core::Sprintf("Searching orientations... %.0f%%", total > 0 ? done / total * 100 : 0.0);
  } else {
    subtitle = core::Sprintf("%d orientations scored for the %s. Pick one, or keep yours.",
                             int(doc.cands.size()), app.printerName().c_str());
  }
  // Both callbacks capture locals by reference, so they may run only during this call.
  return modalFrame(
      "Suggested orientations", subtitle,
      [&](float bx, float by, float bw, float bh) {
        scrollRegion(
            "##obody", [&] { orientBody(app, doc, cards); }, bx, by, bw, bh, colPanel, px(24),
            px(16));
      },
      [&](float right, float cy) {
        // Clamped again because the body can change both the pick and the list of cards within the
        // same frame.
        const int pick = std::clamp(app.sh.m.oriPick, 0, int(cards.size()) - 1);
        const oriCard& card = cards[pick];
        // Compares with the title that cardsFrom gives the last card, so the two texts must change
        // together.
        const bool current = card.title == "Current";
        const std::string apply =
            current ? "Apply##oa" : "Apply \u201C" + describe(card.c) + "\u201D##oa";
        const int b = footerButtons({"Keep current##ok", apply}, 1,
                                    {false, current || !card.c.M.Fits}, right, cy);
        if (b == 0) {
          closeModal(app);
        } else if (b == 1) {
          // pushEdit has to see the document before it changes, so it precedes the other two
          // steps. The picks in the charts follow the same order.
          doc.pushEdit();
          doc.autoApply = false;
          // Uses the name and not the title: the "Best overall" card is applied as "Best #1".
          doc.apply(card.name, card.c);
          closeModal(app);
        }
      },
      x, y, w, h);
}

}  // namespace ui
