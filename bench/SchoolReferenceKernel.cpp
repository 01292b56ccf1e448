#include "SchoolReferenceKernel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kEatReachSq = 5.29f;
constexpr float kFleeStartSq = 3 * 3;
constexpr float kFleeStopSq = 6 * 6;
constexpr float kFleeFactor = 2.5f;
constexpr float kMinTurnSpeedSq = 0.0001f;
// Where an eaten fish is put: no distance from it is within any radius (its square stays finite).
constexpr float kFarAway = 1e18f;

// As the game's vectors normalise: one division, then a product per component.
void Normalise(float& x, float& y) {
  const float m = std::sqrt(x * x + y * y);
  // A near-zero vector becomes exactly zero, so a fish sitting on its target gets no direction
  // instead of a division by zero.
  if (m > 1e-5f) {
    const float inv = 1 / m;
    x *= inv;
    y *= inv;
  } else {
    x = y = 0;
  }
}

}  // namespace

SchoolReferenceKernel::SchoolReferenceKernel(int count, float cx, float cy, float spread, uint32_t seed) {
  uint32_t state = seed;
  auto draw = [&state](float lo, float hi) {
    // Unsigned overflow wraps, which is the generator's modulus. The top 24 bits over 2^24 give a
    // fraction in [0, 1) that a float holds exactly.
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (int i = 0; i < count; ++i) {
    px_.push_back(draw(cx - spread, cx + spread));
    py_.push_back(draw(cy - spread, cy + spread));
    vx_.push_back(0.05f);
    vy_.push_back(0);
  }
  const auto n = static_cast<size_t>(count);
  qx_.assign(n, 0);
  qy_.assign(n, 0);
  qz_.assign(n, 0);
  qw_.assign(n, 1);
  flee_.assign(n, 0);
  dead_.assign(n, 0);
}

int SchoolReferenceKernel::eaten() const noexcept {
  return static_cast<int>(std::count(dead_.begin(), dead_.end(), uint8_t{1}));
}

void SchoolReferenceKernel::step(float dt, float sx, float sy, float tx, float ty, const std::vector<float>& ai) {
  const size_t n = px_.size();
  const float neighborSq = neighborDistance * neighborDistance;
  const float turn = maxRotationDegrees * 0.017453292f;
  const float turnCos = std::cos(turn), turnSin = std::sin(turn);
  for (size_t i = 0; i < n; ++i) {
    if (dead_[i]) continue;
    const float x = px_[i], y = py_[i], vx = vx_[i], vy = vy_[i];
    // Alignment: the mean velocity of the fish within the radius. No test of the fish itself or
    // of eaten ones in the loop: it runs on both sides of i, and an eaten fish lies far out of
    // every radius.
    float mx = 0, my = 0;
    int neighbours = 0;
    auto align = [&](size_t from, size_t to) {
      for (size_t j = from; j < to; ++j) {
        const float dx = px_[j] - x, dy = py_[j] - y;
        // A branch, not a select: few fish are neighbours, and the branch predicts well (the
        // select was 10 % slower).
        if (dx * dx + dy * dy < neighborSq) {
          mx += vx_[j];
          my += vy_[j];
          ++neighbours;
        }
      }
    };
    align(0, i);
    align(i + 1, n);
    float ax = 0, ay = 0;
    if (neighbours > 0) {
      ax = mx / static_cast<float>(neighbours) - vx;
      ay = my / static_cast<float>(neighbours) - vy;
      Normalise(ax, ay);
      ax *= alignmentWeight;
      ay *= alignmentWeight;
    }
    // Seek the target, or flee the shark, with the hysteresis.
    const float fx = x - sx, fy = y - sy;
    const float fleeSq = fx * fx + fy * fy;
    flee_[i] = flee_[i] ? fleeSq <= kFleeStopSq : fleeSq <= kFleeStartSq;
    float dx, dy, w;
    if (flee_[i]) {
      dx = fx, dy = fy, w = seekWeight * kFleeFactor;
    } else {
      dx = tx - x, dy = ty - y, w = seekWeight;
    }
    Normalise(dx, dy);
    const float sxv = dx * w - vx, syv = dy * w - vy;
    // The new velocity, clamped in length, then turned at most `turn` from the old one.
    float nx = vx + (sxv + ax) * speed * dt, ny = vy + (syv + ay) * speed * dt;
    const float nSq = nx * nx + ny * ny;
    if (nSq > maxVelocity * maxVelocity) {
      const float k = maxVelocity / std::sqrt(nSq);
      nx *= k;
      ny *= k;
    }
    const float curSq = vx * vx + vy * vy, newSq = nx * nx + ny * ny;
    if (curSq > 1e-12f && newSq > 1e-12f) {
      const float cur = std::sqrt(curSq), len = std::sqrt(newSq);
      if (vx * nx + vy * ny < turnCos * cur * len) {
        const float side = vx * ny - vy * nx >= 0 ? 1.0f : -1.0f;
        const float mag = std::min(len, cur + maxVelocity) / cur;
        const float rx = vx * turnCos - vy * side * turnSin, ry = vy * turnCos + vx * side * turnSin;
        nx = rx * mag;
        ny = ry * mag;
      }
    }
    px_[i] = x + nx;
    py_[i] = y + ny;
    vx_[i] = nx;
    vy_[i] = ny;
    // Facing along the velocity in the play plane with the world's up.
    if (nx * nx + ny * ny >= kMinTurnSpeedSq && nx != 0) {
      const float m = std::sqrt(nx * nx + ny * ny);
      const float sign = nx > 0 ? 1.0f : -1.0f;
      const float a = m + std::fabs(nx);
      const float half = 0.5f / std::sqrt(a * m);
      qx_[i] = -ny * half;
      qy_[i] = sign * a * half;
      qz_[i] = sign * ny * half;
      qw_[i] = a * half;
    }
    // Eaten by the player's shark, or by the first AI shark within reach.
    const float ex = px_[i] - sx, ey = py_[i] - sy;
    bool eaten = ex * ex + ey * ey <= kEatReachSq;
    for (size_t k = 0; !eaten && k + 1 < ai.size(); k += 2) {
      const float ux = px_[i] - ai[k], uy = py_[i] - ai[k + 1];
      eaten = ux * ux + uy * uy <= kEatReachSq;
    }
    dead_[i] = eaten;
    if (eaten) px_[i] = py_[i] = kFarAway;
  }
}
