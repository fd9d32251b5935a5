// Cavities built from the hole links of the layers, one layer at a time from
// the plate up. Every hole of the layer taken either continues the cavities
// of the holes below it that it touches (joining them when there are
// several) or begins a new one; a cavity that no hole of the layer continues
// is finished. What a finished cavity leaves is its fate (reported, with its
// number, or open towards the plate), reached from the label that the spans
// of its holes carry.
#include <algorithm>
#include <numeric>
#include <utility>

#include "analysis/internal.h"

namespace analysis::detail {

namespace {

// Label values that are not labels: the cavity is open towards the plate, or
// reported as number k (encoded as reportedFate - k).
constexpr int64_t droppedFate = -1;
constexpr int64_t reportedFate = -2;

}  // namespace

// Whether a hole with this label and pixel count extends the last span of a
// layer, whose step it then fixes; a step of 1 needs equal pixel counts,
// since such a span keeps one count for all its holes.
bool CavityBuilder::extend(std::vector<LabelSpan>& out, int32_t hole, int64_t id, int64_t pixels) {
  if (out.empty()) return false;
  LabelSpan& s = out.back();
  if (s.first + s.count != hole) return false;
  if ((s.count == 1 || s.step == 0) && id == s.id) {
    s.step = 0;
    s.pixels += pixels;
    ++s.count;
    return true;
  }
  if ((s.count == 1 || s.step == 1) && id == s.id + s.count && pixels == s.pixels) {
    s.step = 1;
    ++s.count;
    return true;
  }
  return false;
}

namespace {

// Appends holes [first, first + count), all of cavity `cavity`, to the spans
// of a layer.
void push(std::vector<HoleSpan>& out, int32_t first, int32_t count, int64_t cavity) {
  if (!out.empty()) {
    HoleSpan& s = out.back();
    if (s.First + s.Count == first) {
      if ((s.Count == 1 || s.Step == 0) && cavity == s.Cavity) {
        s.Step = 0;
        s.Count += count;
        return;
      }
      if (count == 1 && (s.Count == 1 || s.Step == 1) && cavity == s.Cavity + s.Count) {
        s.Step = 1;
        ++s.Count;
        return;
      }
    }
  }
  out.push_back({first, count, cavity, 0});
}

// The largest hole of a cavity: the larger area, on equal areas the earlier
// hole (layer, then hole number).
bool largerHole(const Cavity& a, int32_t aHole, const Cavity& b, int32_t bHole) {
  if (a.MaxAreaMM2 != b.MaxAreaMM2) return a.MaxAreaMM2 > b.MaxAreaMM2;
  return std::pair(a.MaxLayer, aHole) < std::pair(b.MaxLayer, bHole);
}

}  // namespace

void CavityBuilder::Finished::push_back(const Entry& e) {
  if (blocks_.empty() || blocks_.back().size() == kBlock) {
    blocks_.emplace_back();
    // The first block grows as it fills (most prints have few cavities);
    // later ones take their whole size at once.
    if (blocks_.size() > 1) blocks_.back().reserve(kBlock);
  }
  blocks_.back().push_back(e);
  ++size_;
}

std::vector<Cavity> CavityBuilder::Finished::take() {
  std::vector<Cavity> out;
  out.reserve(size_);
  for (auto& block : blocks_) {
    for (const Entry& e : block) out.push_back(e.c);
    std::vector<Entry>().swap(block);
  }
  blocks_.clear();
  size_ = 0;
  return out;
}

size_t linkBytes(const HoleLink& link) {
  return link.holes.size() * sizeof(HoleRec) +
         link.edges.size() * sizeof(std::pair<int32_t, int32_t>) +
         link.prevUp.size() * sizeof(int32_t);
}

CavityBuilder::CavityBuilder(const slice::File& file, size_t layers)
    : file_(file),
      pixelArea_(file.Printer.PixelX * file.Printer.PixelY / 1e6),
      layers_(static_cast<int64_t>(layers)),
      spans_(layers) {}

int32_t CavityBuilder::newAcc(int64_t layer, int32_t hole) {
  int32_t slot;
  if (free_.empty()) {
    slot = static_cast<int32_t>(pool_.size());
    pool_.emplace_back();
  } else {
    slot = free_.back();
    free_.pop_back();
  }
  Acc& a = pool_[static_cast<size_t>(slot)];
  a = Acc{};
  a.id = static_cast<int64_t>(label_.size());
  a.firstHole = hole;
  a.c.FirstLayer = a.c.LastLayer = layer;
  a.c.MaxLayer = -1;
  label_.push_back(a.id);
  return slot;
}

void CavityBuilder::addHole(Acc& a, int64_t layer, int32_t hole, const HoleRec& r,
                            double thickness) {
  a.down = a.down || r.down;
  const double area = static_cast<double>(r.pixels) * pixelArea_;
  a.c.VolumeMM3 += thickness * static_cast<double>(r.pixels) * pixelArea_;
  a.c.LastLayer = std::max(a.c.LastLayer, layer);
  if (area > a.c.MaxAreaMM2) {
    a.c.MaxAreaMM2 = area;
    a.c.MaxLayer = layer;
    a.maxHole = hole;
    a.c.MinX = r.minX;
    a.c.MinY = r.minY;
    a.c.MaxX = r.maxX;
    a.c.MaxY = r.maxY;
    a.c.CX = r.sx / static_cast<double>(r.pixels);
    a.c.CY = r.sy / static_cast<double>(r.pixels);
  }
}

// Both cavities have holes in the layer taken last, so they end there alike.
void CavityBuilder::join(Acc& into, Acc& from) {
  into.up = into.up || from.up;
  into.down = into.down || from.down;
  into.c.VolumeMM3 += from.c.VolumeMM3;
  if (std::pair(from.c.FirstLayer, from.firstHole) < std::pair(into.c.FirstLayer, into.firstHole)) {
    into.c.FirstLayer = from.c.FirstLayer;
    into.firstHole = from.firstHole;
  }
  if (largerHole(from.c, from.maxHole, into.c, into.maxHole)) {
    into.maxHole = from.maxHole;
    into.c.MaxAreaMM2 = from.c.MaxAreaMM2;
    into.c.MaxLayer = from.c.MaxLayer;
    into.c.MinX = from.c.MinX;
    into.c.MinY = from.c.MinY;
    into.c.MaxX = from.c.MaxX;
    into.c.MaxY = from.c.MaxY;
    into.c.CX = from.c.CX;
    into.c.CY = from.c.CY;
  }
  label_[static_cast<size_t>(from.id)] = into.id;
}

void CavityBuilder::close(int32_t slot) {
  Acc& a = pool_[static_cast<size_t>(slot)];
  if (a.down) {
    label_[static_cast<size_t>(a.id)] = droppedFate;
  } else {
    label_[static_cast<size_t>(a.id)] = reportedFate - static_cast<int64_t>(reported_.size());
    a.c.Kind = a.up ? CavityKind::SuctionCup : CavityKind::ResinTrap;
    reported_.push_back({a.c, a.firstHole});
  }
  a.id = -1;
  free_.push_back(slot);
}

void CavityBuilder::add(const HoleLink& link) {
  const int64_t layer = taken_++;
  const size_t holes = link.holes.size();
  // Holes below that are open towards this layer.
  for (int32_t h : link.prevUp) pool_[static_cast<size_t>(open_[h])].up = true;

  // The cavity each hole continues; cavities that one hole touches are
  // joined into the one in the lowest slot.
  joined_.resize(pool_.size());
  std::iota(joined_.begin(), joined_.end(), 0);
  to_.assign(holes, -1);
  for (auto [a, b] : link.edges) {
    const int32_t slot = open_[static_cast<size_t>(a)];
    if (to_[b] < 0)
      to_[b] = slot;
    else
      unite(joined_, to_[b], slot);
  }
  for (size_t s = 0; s < pool_.size(); ++s) {
    const int32_t root = findRoot(joined_, static_cast<int32_t>(s));
    if (root == static_cast<int32_t>(s)) continue;
    join(pool_[static_cast<size_t>(root)], pool_[s]);
    pool_[s].id = -1;
    free_.push_back(static_cast<int32_t>(s));
  }

  // Every hole joins its cavity or begins one; cavities that no hole
  // continues are finished.
  const double thickness =
      static_cast<size_t>(layer) < file_.Layers.size() ? file_.Layers[layer].Thickness : 0.0;
  next_.resize(holes);
  std::vector<uint8_t> kept(pool_.size(), 0);
  for (size_t b = 0; b < holes; ++b) {
    const int32_t hole = static_cast<int32_t>(b);
    const int32_t slot = to_[b] >= 0 ? findRoot(joined_, to_[b]) : newAcc(layer, hole);
    addHole(pool_[static_cast<size_t>(slot)], layer, hole, link.holes[b], thickness);
    next_[b] = slot;
    if (static_cast<size_t>(slot) < kept.size()) kept[slot] = 1;
  }
  for (int32_t h : open_) {
    const int32_t root = findRoot(joined_, h);
    if (kept[root] == 0 && pool_[static_cast<size_t>(root)].id >= 0) close(root);
  }
  open_.swap(next_);
  labelLayer(link);
}

void CavityBuilder::labelLayer(const HoleLink& link) {
  auto& out = spans_[static_cast<size_t>(taken_ - 1)];
  for (size_t b = 0; b < open_.size(); ++b) {
    const Acc& a = pool_[static_cast<size_t>(open_[b])];
    if (a.down) continue;
    const int32_t hole = static_cast<int32_t>(b);
    const int64_t pixels = link.holes[b].pixels;
    if (!extend(out, hole, a.id, pixels)) out.push_back({hole, 1, a.id, pixels, 0});
  }
  out.shrink_to_fit();
}

int64_t CavityBuilder::fate(int64_t id) {
  int64_t x = id;
  while (label_[static_cast<size_t>(x)] >= 0) x = label_[static_cast<size_t>(x)];
  const int64_t f = label_[static_cast<size_t>(x)];
  while (label_[static_cast<size_t>(id)] >= 0) {
    const int64_t next = label_[static_cast<size_t>(id)];
    label_[static_cast<size_t>(id)] = f;
    id = next;
  }
  return f;
}

CavityResult CavityBuilder::finish() {
  // The cavities that reach the last layer are open towards the film.
  for (int32_t h : open_) {
    Acc& a = pool_[static_cast<size_t>(h)];
    if (a.id < 0) continue;
    a.up = true;
    close(h);
  }
  std::vector<Acc>().swap(pool_);
  std::vector<int32_t>().swap(open_);

  // Number the reported cavities by their first hole.
  const size_t n = reported_.size();
  std::vector<int64_t> order(n);
  std::iota(order.begin(), order.end(), int64_t(0));
  std::sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
    const size_t i = static_cast<size_t>(a), j = static_cast<size_t>(b);
    return std::pair(reported_[i].c.FirstLayer, reported_[i].firstHole) <
           std::pair(reported_[j].c.FirstLayer, reported_[j].firstHole);
  });
  std::vector<int64_t> number(n);
  for (size_t r = 0; r < n; ++r) number[static_cast<size_t>(order[r])] = static_cast<int64_t>(r);
  // Put them in that order in place, one cycle of the permutation at a time.
  for (size_t s = 0; s < n; ++s) {
    if (order[s] == static_cast<int64_t>(s)) continue;
    const Finished::Entry first = reported_[s];
    size_t at = s;
    while (order[at] != static_cast<int64_t>(s)) {
      const size_t from = static_cast<size_t>(order[at]);
      reported_[at] = reported_[from];
      order[at] = static_cast<int64_t>(at);
      at = from;
    }
    reported_[at] = first;
    order[at] = static_cast<int64_t>(at);
  }
  std::vector<int64_t>().swap(order);

  CavityResult res;
  res.cavities = reported_.take();
  res.holes.resize(spans_.size());
  res.area.assign(spans_.size(), 0.0);
  for (size_t i = 0; i < spans_.size(); ++i) {
    int64_t pixels = 0;
    auto& out = res.holes[i];
    for (const LabelSpan& s : spans_[i]) {
      if (s.step == 0) {
        const int64_t f = fate(s.id);
        if (f == droppedFate) continue;
        push(out, s.first, s.count, number[static_cast<size_t>(reportedFate - f)]);
        pixels += s.pixels;
        continue;
      }
      for (int32_t k = 0; k < s.count; ++k) {
        const int64_t f = fate(s.id + k);
        if (f == droppedFate) continue;
        push(out, s.first + k, 1, number[static_cast<size_t>(reportedFate - f)]);
        pixels += s.pixels;
      }
    }
    out.shrink_to_fit();
    std::vector<LabelSpan>().swap(spans_[i]);
    res.area[i] = static_cast<double>(pixels) * pixelArea_;
  }
  return res;
}

}  // namespace analysis::detail
