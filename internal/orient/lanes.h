// Four single-precision lanes with the few operations the scoring loops
// need. Every operation is, lane by lane, exactly the one IEEE operation its
// name says (no fused or reordered arithmetic), so a loop over lanes gives
// the same bits as a loop over directions one at a time. SSE2 (every x86-64
// processor) where the compiler offers it, plain arrays elsewhere. Private
// to the orientation scoring.
#pragma once

#include <cstdint>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(ORIENT_PLAIN_LANES)
#include <emmintrin.h>
#define ORIENT_LANES_SSE2 1
#else
#define ORIENT_LANES_SSE2 0
#endif

namespace orient::detail::lanes {

#if ORIENT_LANES_SSE2

struct F4 {
  __m128 v;
};
struct M4 {  // a yes/no per lane
  __m128 v;
};
struct I4 {
  __m128i v;
};

inline F4 load(const float* p) { return {_mm_loadu_ps(p)}; }
inline void store(float* p, F4 a) { _mm_storeu_ps(p, a.v); }
inline F4 splat(float x) { return {_mm_set1_ps(x)}; }
inline F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline F4 operator/(F4 a, F4 b) { return {_mm_div_ps(a.v, b.v)}; }
// -a: the sign flipped (so -(+0) is -0).
inline F4 neg(F4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
// a < b ? a : b and a > b ? a : b (b when either is not a number).
inline F4 pickLess(F4 a, F4 b) { return {_mm_min_ps(a.v, b.v)}; }
inline F4 pickGreater(F4 a, F4 b) { return {_mm_max_ps(a.v, b.v)}; }

inline M4 less(F4 a, F4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline M4 greater(F4 a, F4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline M4 greaterEqual(F4 a, F4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline M4 notLess(F4 a, F4 b) { return {_mm_cmpnlt_ps(a.v, b.v)}; }
inline M4 notGreater(F4 a, F4 b) { return {_mm_cmpngt_ps(a.v, b.v)}; }
inline M4 all(bool yes) { return {_mm_castsi128_ps(_mm_set1_epi32(yes ? -1 : 0))}; }
inline M4 operator&(M4 a, M4 b) { return {_mm_and_ps(a.v, b.v)}; }
inline M4 operator|(M4 a, M4 b) { return {_mm_or_ps(a.v, b.v)}; }
// a and not b.
inline M4 andNot(M4 a, M4 b) { return {_mm_andnot_ps(b.v, a.v)}; }
// Bit i set where lane i says yes.
inline unsigned bits(M4 m) { return static_cast<unsigned>(_mm_movemask_ps(m.v)); }
// yes ? a : +0.0 and yes ? a : b.
inline F4 keep(M4 yes, F4 a) { return {_mm_and_ps(yes.v, a.v)}; }
inline F4 select(M4 yes, F4 a, F4 b) {
  return {_mm_or_ps(_mm_and_ps(yes.v, a.v), _mm_andnot_ps(yes.v, b.v))};
}

// Truncated towards zero; only for values within the int range.
inline I4 truncate(F4 a) { return {_mm_cvttps_epi32(a.v)}; }
inline I4 operator-(I4 a, I4 b) { return {_mm_sub_epi32(a.v, b.v)}; }
inline I4 operator+(I4 a, I4 b) { return {_mm_add_epi32(a.v, b.v)}; }
inline I4 splatInt(int32_t x) { return {_mm_set1_epi32(x)}; }
inline void store(int32_t* p, I4 a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v); }

// acc[i] += double(a[i]).
inline void addWide(double* acc, F4 a) {
  _mm_storeu_pd(acc, _mm_add_pd(_mm_loadu_pd(acc), _mm_cvtps_pd(a.v)));
  _mm_storeu_pd(acc + 2, _mm_add_pd(_mm_loadu_pd(acc + 2), _mm_cvtps_pd(_mm_movehl_ps(a.v, a.v))));
}

// out[i] = double(a[i]) / n[i].
inline void divideWide(F4 a, I4 n, double* out) {
  _mm_storeu_pd(out, _mm_div_pd(_mm_cvtps_pd(a.v), _mm_cvtepi32_pd(n.v)));
  _mm_storeu_pd(out + 2, _mm_div_pd(_mm_cvtps_pd(_mm_movehl_ps(a.v, a.v)),
                                    _mm_cvtepi32_pd(_mm_shuffle_epi32(n.v, 0xEE))));
}

// bins[j] += j < n ? share : +0.0 for j < 3, without branches.
inline void addShares3(double* bins, double share, int32_t n) {
  alignas(16) static constexpr uint64_t kIn[4][4] = {
      {0, 0, 0, 0}, {~0ull, 0, 0, 0}, {~0ull, ~0ull, 0, 0}, {~0ull, ~0ull, ~0ull, 0}};
  const int row = n < 0 ? 0 : (n > 3 ? 3 : n);
  const __m128i* in = reinterpret_cast<const __m128i*>(kIn[row]);
  const __m128d s = _mm_set1_pd(share);
  const __m128d a = _mm_and_pd(s, _mm_castsi128_pd(_mm_load_si128(in)));
  const __m128d b = _mm_and_pd(s, _mm_castsi128_pd(_mm_load_si128(in + 1)));
  _mm_store_sd(bins, _mm_add_sd(_mm_load_sd(bins), a));
  _mm_store_sd(bins + 1, _mm_add_sd(_mm_load_sd(bins + 1), _mm_unpackhi_pd(a, a)));
  _mm_store_sd(bins + 2, _mm_add_sd(_mm_load_sd(bins + 2), b));
}

#else

struct F4 {
  float v[4];
};
struct M4 {
  bool v[4];
};
struct I4 {
  int32_t v[4];
};

template <typename R, typename F>
inline R each(F f) {
  R r;
  for (int i = 0; i < 4; ++i) r.v[i] = f(i);
  return r;
}

inline F4 load(const float* p) {
  return each<F4>([&](int i) { return p[i]; });
}
inline void store(float* p, F4 a) {
  for (int i = 0; i < 4; ++i) p[i] = a.v[i];
}
inline F4 splat(float x) {
  return each<F4>([&](int) { return x; });
}
inline F4 operator+(F4 a, F4 b) {
  return each<F4>([&](int i) { return a.v[i] + b.v[i]; });
}
inline F4 operator-(F4 a, F4 b) {
  return each<F4>([&](int i) { return a.v[i] - b.v[i]; });
}
inline F4 operator*(F4 a, F4 b) {
  return each<F4>([&](int i) { return a.v[i] * b.v[i]; });
}
inline F4 operator/(F4 a, F4 b) {
  return each<F4>([&](int i) { return a.v[i] / b.v[i]; });
}
inline F4 neg(F4 a) {
  return each<F4>([&](int i) { return -a.v[i]; });
}
inline F4 pickLess(F4 a, F4 b) {
  return each<F4>([&](int i) { return a.v[i] < b.v[i] ? a.v[i] : b.v[i]; });
}
inline F4 pickGreater(F4 a, F4 b) {
  return each<F4>([&](int i) { return a.v[i] > b.v[i] ? a.v[i] : b.v[i]; });
}

inline M4 less(F4 a, F4 b) {
  return each<M4>([&](int i) { return a.v[i] < b.v[i]; });
}
inline M4 greater(F4 a, F4 b) {
  return each<M4>([&](int i) { return a.v[i] > b.v[i]; });
}
inline M4 greaterEqual(F4 a, F4 b) {
  return each<M4>([&](int i) { return a.v[i] >= b.v[i]; });
}
inline M4 notLess(F4 a, F4 b) {
  return each<M4>([&](int i) { return !(a.v[i] < b.v[i]); });
}
inline M4 notGreater(F4 a, F4 b) {
  return each<M4>([&](int i) { return !(a.v[i] > b.v[i]); });
}
inline M4 all(bool yes) {
  return each<M4>([&](int) { return yes; });
}
inline M4 operator&(M4 a, M4 b) {
  return each<M4>([&](int i) { return a.v[i] && b.v[i]; });
}
inline M4 operator|(M4 a, M4 b) {
  return each<M4>([&](int i) { return a.v[i] || b.v[i]; });
}
inline M4 andNot(M4 a, M4 b) {
  return each<M4>([&](int i) { return a.v[i] && !b.v[i]; });
}
inline unsigned bits(M4 m) {
  unsigned b = 0;
  for (int i = 0; i < 4; ++i) b |= static_cast<unsigned>(m.v[i]) << i;
  return b;
}
inline F4 keep(M4 yes, F4 a) {
  return each<F4>([&](int i) { return yes.v[i] ? a.v[i] : 0.0f; });
}
inline F4 select(M4 yes, F4 a, F4 b) {
  return each<F4>([&](int i) { return yes.v[i] ? a.v[i] : b.v[i]; });
}

inline I4 truncate(F4 a) {
  return each<I4>([&](int i) { return static_cast<int32_t>(a.v[i]); });
}
inline I4 operator-(I4 a, I4 b) {
  return each<I4>([&](int i) { return a.v[i] - b.v[i]; });
}
inline I4 operator+(I4 a, I4 b) {
  return each<I4>([&](int i) { return a.v[i] + b.v[i]; });
}
inline I4 splatInt(int32_t x) {
  return each<I4>([&](int) { return x; });
}
inline void store(int32_t* p, I4 a) {
  for (int i = 0; i < 4; ++i) p[i] = a.v[i];
}
inline void addWide(double* acc, F4 a) {
  for (int i = 0; i < 4; ++i) acc[i] += static_cast<double>(a.v[i]);
}
inline void divideWide(F4 a, I4 n, double* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<double>(a.v[i]) / n.v[i];
}
inline void addShares3(double* bins, double share, int32_t n) {
  for (int j = 0; j < 3; ++j) bins[j] += j < n ? share : 0.0;
}

#endif

}  // namespace orient::detail::lanes
