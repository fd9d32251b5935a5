// The orientation suggestions of the selected model: the "Suggested
// orientations" dialog (cards for the best overall, fewest supports,
// fastest and current orientation, the preset choice and the weight
// sliders) and its trade-off charts (support resin against height, the
// score map over all directions, the current cross-section). Drawn by the
// dialog host; all data come from the model document's orientation search.
#pragma once

#include <string>
#include <vector>

#include "orient/orient.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/perobject.h"

namespace ui {

struct meshDoc;

// What the suggestions keep of an object's search between frames: the score
// map of the trade-off charts and the candidates of the preset cards, each
// with the state of the search it was made for.
struct suggestionCache {
  std::vector<float> heat;
  int heatRank = -1;  // meshDoc::rankGen of heat
  std::string cardKey;
  std::vector<orient::Candidate> cardPicks;
};
struct orientState final : roomState {
  perObject<suggestionCache> caches;
};
orientState& orientOf(App& app);

// One suggestion card.
struct oriCard {
  std::string title;  // "Best overall", "Fewest supports", "Fastest", "Current"
  std::string name;   // the orientation's name once applied
  orient::Candidate c;
};

// "As loaded", "Upside down", "On its side" or "Tilted %.0f°" from the angle
// between the candidate's down direction and -Z.
std::string describe(const orient::Candidate& c);
// For the presets "Fewest supports" and "Fastest" in turn: the best fitting
// candidate of a copy of cands ranked with that preset (none: left out).
std::vector<orient::Candidate> presetPicks(const std::vector<orient::Candidate>& cands);
// The cards from the best candidates, the cached picks and the current one.
std::vector<oriCard> cardsFrom(const std::vector<orient::Candidate>& top,
                               const std::vector<orient::Candidate>& picks,
                               const std::string& curName, const orient::Candidate& cur);
// The document's cards; rebuilds its cached picks when the search changed.
std::vector<oriCard> oriCards(App& app, meshDoc& doc);

// The score map: 60 rows of latitude (north first) × 120 columns of
// longitude; 1 at the best fitting score, 0 at the worst, at directions
// whose nearest candidate does not fit, and everywhere when all fitting
// scores are equal.
inline constexpr int kHeatRows = 60, kHeatCols = 120;
std::vector<float> scoreMap(const std::vector<orient::Candidate>& cands);
// The unit direction at a longitude and latitude in degrees, and back.
mesh::Vec directionAt(double lonDeg, double latDeg);
struct lonLat {
  double lon = 0, lat = 0;  // degrees
};
lonLat lonLatOf(const mesh::Vec& d);
// The fitting candidate nearest to (x, y) in the chart's units, each axis
// measured in the visible range (w, h); -1 when none fits.
int nearestFitting(const std::vector<orient::Candidate>& cands, double x, double y, double w,
                   double h);

// The dialog (kind 2 of the dialog host) in its rectangle; true to close.
bool orientModal(App& app, float x, float y, float w, float h);
// The trade-off charts in the advanced section.
void tradeoffBody(App& app);

}  // namespace ui
