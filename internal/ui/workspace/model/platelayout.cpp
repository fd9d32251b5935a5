#include "ui/workspace/model/platelayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ui {

layoutResult layout(const std::vector<std::pair<float, float>>& fp, float W, float H) {
  std::vector<int> order(fp.size());
  std::iota(order.begin(), order.end(), 0);
  // Deepest first; a depth that is not a number goes after every number.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const float da = fp[size_t(a)].second, db = fp[size_t(b)].second;
    if (std::isnan(da)) return false;
    if (std::isnan(db)) return true;
    return da > db;
  });
  layoutResult r;
  r.pos.assign(fp.size(), {0.0f, 0.0f});
  std::vector<row> rows;
  const float usable = W - 2;
  bool wide = false;
  for (int i : order) {
    const auto [w, h] = fp[size_t(i)];
    if (w > W) wide = true;
    if (!rows.empty() && usable >= rows.back().w + kRowGap + w) {
      row& last = rows.back();
      last.idx.push_back(i);
      last.w += kRowGap + w;
      last.h = std::max(last.h, h);
    } else {
      rows.push_back(row{{i}, w, h});
    }
  }
  float total = 0;
  for (size_t k = 0; k < rows.size(); k++) total += rows[k].h + (k > 0 ? kRowGap : 0);
  float y = -total / 2;
  for (const row& rw : rows) {
    float x = -rw.w / 2;
    for (int i : rw.idx) {
      const float w = fp[size_t(i)].first;
      r.pos[size_t(i)] = {x + w / 2, y + rw.h / 2};
      x += w + kRowGap;
    }
    y += rw.h + kRowGap;
  }
  r.total = total;
  r.fits = !wide && total <= H - 2;
  return r;
}

}  // namespace ui
