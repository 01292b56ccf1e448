#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "game/world/fish/NeighbourGrid.h"

class Boid;

/// One school's fish as its steering step works on them: the positions and velocities in four
/// plain arrays of floats, one a coordinate, in the school's list order. The search for
/// neighbours reads two of them in blocks of four fish, with no object, call or transform in
/// the loop; the fish's objects are written once, after the step.
///
/// Schools from `gridFrom` fish also file their fish in a NeighbourGrid and test only the fish
/// of the cells around each. Either way a fish's neighbours are every other fish strictly
/// within the radius, in ascending order, with the distance worked out as the fish's own
/// operations do: the step's results are theirs, bit for bit.
///
/// Kept between steps: once the arrays have grown to the school's size a step allocates nothing.
class SchoolArrays {
 public:
  /// Fish a block of the pair test holds. The arrays are padded to whole blocks with places
  /// that no distance reaches, so the test needs no tail loop.
  static constexpr size_t kBlock = 4;

  /// Where a fish of the arrays is in the step.
  enum class State : uint8_t {
    Swims,   // yet to take its step
    Stays,   // listed but already eaten: a neighbour that does not move
    Moved,   // stepped in the arrays; its object is placed when the step ends
    Placed,  // stepped and placed already (a shark reached it, and its checks read the scene)
  };

  /// Makes room for a school of `fish` fish.
  void Reserve(size_t fish);
  /// Reads the school's fish, in list order, and their box and fastest speed; files them in
  /// the grid when there are at least `gridFrom` and they all fit one.
  void Gather(const std::vector<Boid*>& boids, float neighbourDistance, size_t gridFrom);

  [[nodiscard]] size_t size() const noexcept { return fish.size(); }
  /// The arrays' length: the fish and the padding after them.
  [[nodiscard]] size_t lanes() const noexcept { return lanes_; }
  [[nodiscard]] bool gridded() const noexcept { return gridded_; }

  /// How a step finds each fish's neighbours, as a type: a step's loop is compiled for each, so
  /// that it does not ask again for every fish.
  template <bool kGrid>
  struct Search : std::bool_constant<kGrid> {};
  /// Calls `step(Search<gridded()>{})`.
  template <class Step>
  void WithSearch(Step&& step) {
    if (gridded_) {
      step(Search<true>{});
    } else {
      step(Search<false>{});
    }
  }

  /// Calls `visit(j)` for every other fish j strictly within `radiusSq` (squared) of fish i's
  /// place in the arrays, in ascending order, by the search that WithSearch gave.
  template <bool kGrid, class Visit>
  void VisitNeighbours(Search<kGrid>, size_t i, float radiusSq, Visit&& visit) {
    const float px = x[i], py = y[i];
    if constexpr (kGrid) {
      for (const uint32_t j : GridNeighbours(i, radiusSq)) visit(static_cast<size_t>(j));
      return;
    }
    const float* xs = x;
    const float* ys = y;
    const size_t padded = lanes_;
    const size_t selfBlock = i - i % kBlock;
    const uint32_t notSelf = ~(1u << (i % kBlock));
    // Most blocks hold no neighbour: the fish itself is taken out of its block's mask only
    // when the mask has a fish in it.
    auto visitBlock = [&](size_t b, uint32_t near) {
      if (b == selfBlock) near &= notSelf;
      for (; near != 0; near &= near - 1) visit(b + static_cast<size_t>(std::countr_zero(near)));
    };
#if defined(__SSE2__)
    // Four distances at once, the same single-precision operations in the same order as one at
    // a time; the few fish within the radius come out of the mask in ascending order.
    const __m128 qx = _mm_set1_ps(px), qy = _mm_set1_ps(py), r = _mm_set1_ps(radiusSq);
    for (size_t b = 0; b < padded; b += kBlock) {
      const __m128 dx = _mm_sub_ps(_mm_loadu_ps(xs + b), qx);
      const __m128 dy = _mm_sub_ps(_mm_loadu_ps(ys + b), qy);
      const auto near = static_cast<uint32_t>(
          _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), r)));
      if (near != 0) visitBlock(b, near);
    }
#else
    for (size_t b = 0; b < padded; b += kBlock) {
      uint32_t near = 0;
      for (size_t k = 0; k < kBlock; ++k) {
        const float dx = xs[b + k] - px, dy = ys[b + k] - py;
        near |= (dx * dx + dy * dy < radiusSq ? 1u : 0u) << k;
      }
      if (near != 0) visitBlock(b, near);
    }
#endif
  }

  /// Works out the heading of every fish from its velocity in the arrays, four at a time, into
  /// `heading`: the rotation that UpdateBoid gives a fish (Quaternion::LookRotationInPlane), bit
  /// for bit, where it turns the fish; where it keeps the fish's rotation or takes the general
  /// look rotation (a velocity too slow, or straight up or down), the heading's w is 0 instead.
  void WorkOutHeadings();
  [[nodiscard]] engine::Quaternion Heading(size_t i) const noexcept { return {qx_[i], qy_[i], qz_[i], qw_[i]}; }
  /// Files fish i where the arrays now have it, after the step moved it there by its whole new
  /// velocity (the fish after it see it at once).
  void Follow(size_t i) {
    if (gridded_) grid_.Move(static_cast<uint32_t>(i), {x[i], y[i]}, vx[i] * vx[i] + vy[i] * vy[i]);
  }
  /// Fish i has been eaten and has left the school: its place moves out of every neighbourhood
  /// (no distance to it is within any radius), as if it were gone from the list.
  void Leave(size_t i) noexcept;

  std::vector<Boid*> fish;
  /// Fish i's place and velocity are (x[i], y[i]) and (vx[i], vy[i]), in `lanes()` floats each
  /// of one buffer; valid until the next Gather.
  float *x = nullptr, *y = nullptr, *vx = nullptr, *vy = nullptr;
  std::vector<State> state;
  /// The box of the fish as gathered and the largest squared speed among them; `finite` tells
  /// whether all of these are finite numbers.
  float minX = 0, maxX = 0, minY = 0, maxY = 0, maxSpeedSq = 0;
  bool finite = false;

 private:
  /// The grid's neighbours of fish i, in ascending order. Out of line: the grid's search kept
  /// in the step's loop made the compiler lay out the pair test's loop worse (6 instructions a
  /// fish of a small school).
  [[gnu::noinline]] std::span<const uint32_t> GridNeighbours(size_t i, float radiusSq);

  std::vector<float> storage_;
  size_t lanes_ = 0;
  float *qx_ = nullptr, *qy_ = nullptr, *qz_ = nullptr, *qw_ = nullptr;
  NeighbourGrid grid_;
  std::vector<uint32_t> found_;
  bool gridded_ = false;
};
