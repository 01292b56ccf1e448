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
  storage_.reserve(8 * lanes);
  state.reserve(count);
  grid_.Reserve(count);
  found_.reserve(count);
}

void SchoolArrays::Gather(const std::vector<Boid*>& boids, float neighbourDistance, size_t gridFrom) {
  const size_t n = boids.size();
  lanes_ = Padded(n);
  fish.resize(n);
  state.resize(n);
  storage_.resize(8 * lanes_);
  x = storage_.data();
  y = x + lanes_;
  vx = y + lanes_;
  vy = vx + lanes_;
  qx_ = vy + lanes_;
  qy_ = qx_ + lanes_;
  qz_ = qy_ + lanes_;
  qw_ = qz_ + lanes_;
  float loX = std::numeric_limits<float>::infinity(), hiX = -loX, loY = loX, hiY = -loX, fastest = 0;
  // Stays 0 while every coordinate is finite: anything times 0 is 0 but an infinity or a NaN.
  // (Coordinates so large that their sum overflows count as not finite: the caller's fallbacks
  // are only slower.)
  float notFinite = 0;
#if defined(__SSE2__)
  // Four fish at a time: each fish's position and velocity are one row, and the block's four
  // rows turned into columns are its four lanes of x, y, vx and vy. A short last block repeats
  // its first fish, which changes no bound; its padding is set below.
  const __m128 zero = _mm_setzero_ps();
  __m128 lowX = _mm_set1_ps(loX), highX = _mm_set1_ps(hiX), lowY = lowX, highY = highX;
  __m128 fastestSq = zero, bad = zero;
  for (size_t b = 0; b < n; b += kBlock) {
    __m128 row[kBlock];
    for (size_t k = 0; k < kBlock; ++k) {
      const size_t i = b + k < n ? b + k : b;
      Boid* f = boids[i];
      fish[i] = f;
      state[i] = f->isDie ? State::Stays : State::Swims;
      // The __m64 loads may alias any type: they read the vectors' two floats each.
      row[k] = _mm_loadh_pi(_mm_loadl_pi(zero, reinterpret_cast<const __m64*>(&f->position)),
                            reinterpret_cast<const __m64*>(&f->velocity));
    }
    _MM_TRANSPOSE4_PS(row[0], row[1], row[2], row[3]);
    _mm_storeu_ps(x + b, row[0]);
    _mm_storeu_ps(y + b, row[1]);
    _mm_storeu_ps(vx + b, row[2]);
    _mm_storeu_ps(vy + b, row[3]);
    lowX = _mm_min_ps(lowX, row[0]);
    highX = _mm_max_ps(highX, row[0]);
    lowY = _mm_min_ps(lowY, row[1]);
    highY = _mm_max_ps(highY, row[1]);
    const __m128 speedSq = _mm_add_ps(_mm_mul_ps(row[2], row[2]), _mm_mul_ps(row[3], row[3]));
    fastestSq = _mm_max_ps(fastestSq, speedSq);
    bad = _mm_add_ps(bad, _mm_mul_ps(_mm_add_ps(_mm_add_ps(row[0], row[1]), speedSq), zero));
  }
  // The bounds out of their lanes: the least of (x, y, -x, -y) gives the box at once.
  __m128 least0 = lowX, least1 = lowY, least2 = _mm_sub_ps(zero, highX), least3 = _mm_sub_ps(zero, highY);
  _MM_TRANSPOSE4_PS(least0, least1, least2, least3);
  alignas(16) float box[kBlock];
  _mm_store_ps(box, _mm_min_ps(_mm_min_ps(least0, least1), _mm_min_ps(least2, least3)));
  loX = box[0];
  loY = box[1];
  hiX = -box[2];
  hiY = -box[3];
  fastestSq = _mm_max_ps(fastestSq, _mm_movehl_ps(fastestSq, fastestSq));
  fastestSq = _mm_max_ss(fastestSq, _mm_shuffle_ps(fastestSq, fastestSq, 1));
  fastest = _mm_cvtss_f32(fastestSq);
  notFinite = _mm_movemask_ps(_mm_cmpneq_ps(bad, zero)) != 0 ? 1.0f : 0.0f;
#else
  for (size_t i = 0; i < n; ++i) {
    Boid* f = boids[i];
    fish[i] = f;
    state[i] = f->isDie ? State::Stays : State::Swims;
    const float px = f->position.x, py = f->position.y, ux = f->velocity.x, uy = f->velocity.y;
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
  for (size_t k = n; k < lanes_; ++k) {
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
             grid_.Build(std::span<const float>(x, n), std::span<const float>(y, n), neighbourDistance,
                         {minX, maxX, minY, maxY});
  if (gridded_ && found_.capacity() < n) found_.reserve(n);  // a school larger than it was made for
}

void SchoolArrays::WorkOutHeadings() {
#if defined(__SSE2__)
  // Quaternion::LookRotationInPlane's closed form on four lanes: the same single-precision
  // operations in the same order, so each lane is the scalar form's result.
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1), minusOne = _mm_set1_ps(-1);
  const __m128 signBit = _mm_set1_ps(-0.0f), halfOne = _mm_set1_ps(0.5f);
  const __m128 minTurn = _mm_set1_ps(Boid::minTurnSpeedSq), minLength = _mm_set1_ps(1e-5f);
  for (size_t b = 0; b < lanes_; b += kBlock) {
    const __m128 ux = _mm_loadu_ps(vx + b), uy = _mm_loadu_ps(vy + b);
    const __m128 lengthSq = _mm_add_ps(_mm_mul_ps(ux, ux), _mm_mul_ps(uy, uy));
    const __m128 m = _mm_sqrt_ps(lengthSq);
    // Turns the fish, and by the closed form: fast enough, not straight up or down, not tiny.
    const __m128 closed = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(lengthSq, minTurn), _mm_cmpneq_ps(ux, zero)),
                                     _mm_cmpgt_ps(m, minLength));
    const __m128 right = _mm_cmpgt_ps(ux, zero);
    const __m128 sign = _mm_or_ps(_mm_and_ps(right, one), _mm_andnot_ps(right, minusOne));
    const __m128 a = _mm_add_ps(m, _mm_andnot_ps(signBit, ux));
    const __m128 half = _mm_div_ps(halfOne, _mm_sqrt_ps(_mm_mul_ps(a, m)));
    _mm_storeu_ps(qx_ + b, _mm_mul_ps(_mm_xor_ps(uy, signBit), half));
    _mm_storeu_ps(qy_ + b, _mm_mul_ps(_mm_mul_ps(sign, a), half));
    _mm_storeu_ps(qz_ + b, _mm_mul_ps(_mm_mul_ps(sign, uy), half));
    _mm_storeu_ps(qw_ + b, _mm_and_ps(closed, _mm_mul_ps(a, half)));
  }
#else
  for (size_t i = 0; i < lanes_; ++i) {
    const engine::Vector2 v{vx[i], vy[i]};
    const bool closed = v.sqrMagnitude() >= Boid::minTurnSpeedSq && v.x != 0 && v.magnitude() > 1e-5f;
    const engine::Quaternion q = closed ? engine::Quaternion::LookRotationInPlane(v) : engine::Quaternion{0, 0, 0, 0};
    qx_[i] = q.x;
    qy_[i] = q.y;
    qz_[i] = q.z;
    qw_[i] = q.w;
  }
#endif
}

std::span<const uint32_t> SchoolArrays::GridNeighbours(size_t i, float radiusSq) {
  found_.clear();
  grid_.VisitNeighbours({x[i], y[i]}, static_cast<uint32_t>(i), radiusSq,
                        [this](size_t j) { found_.push_back(static_cast<uint32_t>(j)); });
  return found_;
}

void SchoolArrays::Leave(size_t i) noexcept {
  x[i] = y[i] = kNowhere;
  if (gridded_) grid_.Remove(static_cast<uint32_t>(i));
}
