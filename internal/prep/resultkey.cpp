// Every field of the plan is taken apart by name (structured bindings), so
// that a field added to the plan or to one of its requests does not compile
// here until the key takes it, or NotInResultKey names it.
#include "prep/resultkey.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/text.h"

namespace prep {
namespace {

// A 64-bit FNV-1a digest of a run of bytes.
uint64_t digest(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; i++) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Appends values to a key; floats in their shortest round-trip form, every
// value closed by a separator so that neighbouring values never merge.
struct keyText {
  std::string s;
  keyText& f(double v) {
    s += core::FormatG(v);
    s += ',';
    return *this;
  }
  keyText& i(int64_t v) {
    s += std::to_string(v);
    s += ',';
    return *this;
  }
  keyText& b(bool v) {
    s += v ? "1," : "0,";
    return *this;
  }
  keyText& t(const std::string& v) {
    s += core::Quote(v);
    s += ',';
    return *this;
  }
  keyText& v(const mesh::Vec& p) { return f(p.X).f(p.Y).f(p.Z); }
  keyText& list(size_t n) {
    s += '[';
    return i(int64_t(n));
  }
  // Plain values in bulk (the model, the paint classes).
  template <class T>
  keyText& bytes(const T* data, size_t n) {
    static_assert(std::is_trivially_copyable_v<T>);
    list(n);
    return i(int64_t(digest(data, n * sizeof(T))));
  }
  // A callback or a shared cache: only whether there is one.
  template <class T>
  keyText& present(const T& v) {
    return b(bool(v));
  }
};

void key(keyText& k, const Printer& pr) {
  const auto& [name, resX, resY, pxX, pxY, maxZ, minLayer, maxLayer] = pr;
  k.t(name).i(resX).i(resY).f(pxX).f(pxY).f(maxZ).f(minLayer).f(maxLayer);
}

void key(keyText& k, const support::Size& sz) {
  const auto& [name, tipD, tipLen, shaftD, baseD, sides] = sz;
  k.t(name).f(tipD).f(tipLen).f(shaftD).f(baseD).i(sides);
}

void key(keyText& k, const support::Point& pt) {
  const auto& [p, n, size, min, area, foot, onBody, manual, mask, inside] = pt;
  k.v(p).v(n).i(size).b(min).f(area).v(foot).b(onBody).b(manual).i(mask).b(inside);
}

void key(keyText& k, const support::Keep& kp) {
  const auto& [c, r] = kp;
  k.v(c).f(r);
}

void key(keyText& k, const support::Bore& bo) {
  const auto& [a, b, r] = bo;
  k.v(a).v(b).f(r);
}

void key(keyText& k, const hollow::Drill& dr) {
  const auto& [p, n, d] = dr;
  k.v(p).v(n).f(d);
}

void key(keyText& k, const hollow::Auto& a) {
  const auto& [cav, drain] = a;
  k.i(cav).b(drain);
}

void key(keyText& k, const mesh::Vec& p) { k.v(p); }

template <class T>
void key(keyText& k, const std::vector<T>& items) {
  k.list(items.size());
  for (const T& item : items) key(k, item);
}

void key(keyText& k, const support::Options& o) {
  const auto& [overhangDeg, spacing, minSize, standard, base, padD, liftMM, raftMM, onModel, braces,
               clearMM, armMM, avoid, extra, holes, add, remove, mask, bed, inner, starts, cache,
               inCavity, cavityFloor] = o;
  (void)starts, (void)cache;  // reuse hints (NotInResultKey)
  k.f(overhangDeg).f(spacing).i(minSize);
  key(k, standard);
  k.i(base).f(padD).f(liftMM).f(raftMM).b(onModel).b(braces).f(clearMM).f(armMM);
  key(k, avoid);
  key(k, extra);
  key(k, holes);
  key(k, add);
  key(k, remove);
  k.bytes(mask.data(), mask.size());
  for (float e : bed) k.f(e);
  key(k, inner);
  k.present(inCavity).present(cavityFloor);
}

void key(keyText& k, const hollow::Options& o) {
  const auto& [wallMM, holeMM, holeAuto, minCavity, maxVoxels, groundMM, noAuto, latticeMM, strutMM,
               drills, skip, noPillars, mask] = o;
  k.f(wallMM).f(holeMM).b(holeAuto).f(minCavity).i(maxVoxels).f(groundMM).b(noAuto).f(latticeMM);
  k.f(strutMM);
  key(k, drills);
  key(k, skip);
  k.b(noPillars).bytes(mask.data(), mask.size());
}

}  // namespace

std::string ResultKey(const Plan& plan) {
  const auto& [printer, model, modelSolid, x, y, supports, noSupport, support, hollow, hollowOpt,
               settings, split, resin, software, version, onStep] = plan;
  (void)settings, (void)split, (void)resin, (void)software, (void)version,
      (void)onStep;  // slicing only (NotInResultKey)
  keyText k;
  k.b(printer.has_value());
  if (printer) key(k, *printer);
  k.bytes(model.V.data(), model.V.size()).bytes(model.T.data(), model.T.size());
  k.b(modelSolid).f(x).f(y).b(supports).b(noSupport);
  key(k, support);
  k.b(hollow);
  key(k, hollowOpt);
  return std::move(k.s);
}

}  // namespace prep
