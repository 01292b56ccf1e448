#include "game/world/fish/SchoolArrays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "game/world/fish/Boid.h"

namespace {

// The place of a padding lane or of a fish that has left: its distance to any fish is infinite
// or not a number, and neither is within a radius.
constexpr float kNowhere = std::numeric_limits<float>::infinity();

size_t Padded(size_t n) { return (n + SchoolArrays::kBlock - 1) / SchoolArrays::kBlock * SchoolArrays::kBlock; }

}  // namespace

void SchoolArrays::Reserve(size_t count) {
  const size_t lanes = Padded(count);
  fish.reserve(count);
  for (std::vector<float>* a : {&x, &y, &vx, &vy}) a->reserve(lanes);
  state.reserve(count);
  grid_.Reserve(count);
}

void SchoolArrays::Gather(const std::vector<Boid*>& boids, float neighbourDistance, size_t gridFrom) {
  const size_t n = boids.size();
  const size_t lanes = Padded(n);
  fish.assign(boids.begin(), boids.end());
  state.resize(n);
  x.resize(lanes);
  y.resize(lanes);
  vx.resize(lanes);
  vy.resize(lanes);
  float loX = std::numeric_limits<float>::infinity(), hiX = -loX, loY = loX, hiY = -loX, fastest = 0;
  // Stays 0 while every coordinate is finite: anything times 0 is 0 but an infinity or a NaN.
  // (Coordinates so large that their sum overflows count as not finite: the caller's fallbacks
  // are only slower.)
  float notFinite = 0;
  for (size_t i = 0; i < n; ++i) state[i] = boids[i]->isDie ? State::Stays : State::Swims;
#if defined(__SSE2__)
  // Four fish at a time: each fish's position and velocity are one row, and the block's four
  // rows turned into columns are its four lanes of x, y, vx and vy. A short last block repeats
  // the first fish, which changes no bound; its padding is set below.
  __m128 lowX = _mm_set1_ps(loX), highX = _mm_set1_ps(hiX), lowY = lowX, highY = highX;
  __m128 fastestSq = _mm_setzero_ps(), bad = _mm_setzero_ps();
  const __m128 zero = _mm_setzero_ps();
  for (size_t b = 0; b < n; b += kBlock) {
    __m128 row[kBlock];
    for (size_t k = 0; k < kBlock; ++k) {
      const Boid& f = *boids[b + k < n ? b + k : 0];
      // The __m64 loads may alias any type: they read the vectors' two floats each.
      row[k] = _mm_loadh_pi(_mm_loadl_pi(zero, reinterpret_cast<const __m64*>(&f.position)),
                            reinterpret_cast<const __m64*>(&f.velocity));
    }
    _MM_TRANSPOSE4_PS(row[0], row[1], row[2], row[3]);
    _mm_storeu_ps(&x[b], row[0]);
    _mm_storeu_ps(&y[b], row[1]);
    _mm_storeu_ps(&vx[b], row[2]);
    _mm_storeu_ps(&vy[b], row[3]);
    lowX = _mm_min_ps(lowX, row[0]);
    highX = _mm_max_ps(highX, row[0]);
    lowY = _mm_min_ps(lowY, row[1]);
    highY = _mm_max_ps(highY, row[1]);
    const __m128 speedSq = _mm_add_ps(_mm_mul_ps(row[2], row[2]), _mm_mul_ps(row[3], row[3]));
    fastestSq = _mm_max_ps(fastestSq, speedSq);
    bad = _mm_add_ps(bad, _mm_mul_ps(_mm_add_ps(_mm_add_ps(row[0], row[1]), speedSq), zero));
  }
  auto lanes4 = [](__m128 v, float (*pick)(float, float)) {
    alignas(16) float l[kBlock];
    _mm_store_ps(l, v);
    return pick(pick(l[0], l[1]), pick(l[2], l[3]));
  };
  constexpr auto least = [](float a, float b) { return std::min(a, b); };
  constexpr auto most = [](float a, float b) { return std::max(a, b); };
  constexpr auto sum = [](float a, float b) { return a + b; };
  loX = lanes4(lowX, least);
  hiX = lanes4(highX, most);
  loY = lanes4(lowY, least);
  hiY = lanes4(highY, most);
  fastest = lanes4(fastestSq, most);
  notFinite = lanes4(bad, sum);
#else
  for (size_t i = 0; i < n; ++i) {
    const Boid& f = *boids[i];
    const float px = f.position.x, py = f.position.y, ux = f.velocity.x, uy = f.velocity.y;
    x[i] = px;
    y[i] = py;
    vx[i] = ux;
    vy[i] = uy;
    loX = std::min(loX, px);
    hiX = std::max(hiX, px);
    loY = std::min(loY, py);
    hiY = std::max(hiY, py);
    const float speedSq = ux * ux + uy * uy;
    fastest = std::max(fastest, speedSq);
    notFinite += (px + py + speedSq) * 0;
  }
#endif
  for (size_t k = n; k < lanes; ++k) {
    x[k] = y[k] = kNowhere;
    vx[k] = vy[k] = 0;
  }
  minX = loX;
  maxX = hiX;
  minY = loY;
  maxY = hiY;
  maxSpeedSq = fastest;
  finite = n > 0 && notFinite == 0;
  gridded_ = n >= gridFrom && finite &&
             grid_.Build(std::span<const float>(x.data(), n), std::span<const float>(y.data(), n), neighbourDistance);
}

void SchoolArrays::Leave(size_t i) noexcept {
  x[i] = y[i] = kNowhere;
  if (gridded_) grid_.Remove(static_cast<uint32_t>(i));
}
