#pragma once
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Vector2.h"

/// A grid over one school's fish for its steering step: it finds the fish within the neighbour
/// radius of a point by testing only the fish of the cells around it, not the whole school.
/// The fish are filed by the places the step found them at, in one array sorted by cell (a
/// counting sort, each cell's fish in list order), so that a cell's fish are read in a row. A
/// fish the step moves keeps its cell; the search reaches out by the farthest move made so far
/// in the step, so it still finds every fish within the radius.
///
/// The distance of each fish is tested exactly as a step that compares every pair tests it, and
/// the fish found come out in ascending order: a step over the grid finds the same neighbours,
/// in the same order, bit for bit.
class NeighbourGrid {
 public:
  /// Makes room for a school of `fish` fish, so that a step over as many allocates nothing.
  void Reserve(size_t fish);
  /// The box the fish lie in.
  struct Box {
    float minX, maxX, minY, maxY;
  };
  /// Files fish 0 to n-1 at (`xs[k]`, `ys[k]`), which lie in `box`, for neighbours within
  /// `radius`. False when the radius or the box is not finite, or the radius is not positive:
  /// the caller then compares every pair. (A fish outside the box is filed in the cell at its
  /// edge: still found, only with more fish to test.)
  [[nodiscard]] bool Build(std::span<const float> xs, std::span<const float> ys, float radius, Box box);
  /// Fish i is now at `to`, `movedSq` being the square of the distance it moved (its velocity's
  /// squared length).
  void Move(uint32_t i, engine::Vector2 to, float movedSq) noexcept {
    const uint32_t slot = slotOf_[i];
    xs_[slot] = to.x;
    ys_[slot] = to.y;
    if (movedSq > farthestMoveSq_) {
      farthestMoveSq_ = movedSq;
      reach_ = (radius_ + std::sqrt(movedSq)) * kReachSlack + slack_;
    }
  }
  /// Fish i has left the school: it is no longer anyone's neighbour.
  void Remove(uint32_t i) noexcept;
  /// Calls `visit(j)` for every fish j other than `self` strictly within `radiusSq` (squared)
  /// of `p`, in ascending order. `p` is the place of a fish that has not moved in the step.
  template <class Visit>
  void VisitNeighbours(engine::Vector2 p, uint32_t self, float radiusSq, Visit&& visit) {
    const int32_t cx0 = Column(p.x - reach_), cx1 = Column(p.x + reach_);
    const int32_t cy0 = Row(p.y - reach_), cy1 = Row(p.y + reach_);
    uint32_t lowWord = UINT32_MAX, highWord = 0;
    auto mark = [&](uint32_t s) {
      const uint32_t j = fishOf_[s];
      if (j == self) return;
      marks_[j / 64] |= uint64_t{1} << (j % 64);
      lowWord = std::min(lowWord, j / 64);
      highWord = std::max(highWord, j / 64);
    };
    for (int32_t cy = cy0; cy <= cy1; ++cy) {
      // The cells of a row lie in a row of slots.
      const uint32_t* first = &cellStart_[static_cast<size_t>(cy * columns_)];
      const uint32_t begin = first[cx0], end = first[cx1 + 1];
#if defined(__SSE2__)
      // Four slots at a time, as a school's pair test does (the slots are padded for the last
      // block, whose lanes past the row are masked off).
      const __m128 qx = _mm_set1_ps(p.x), qy = _mm_set1_ps(p.y), r = _mm_set1_ps(radiusSq);
      for (uint32_t s = begin; s < end; s += 4) {
        const __m128 dx = _mm_sub_ps(_mm_loadu_ps(&xs_[s]), qx);
        const __m128 dy = _mm_sub_ps(_mm_loadu_ps(&ys_[s]), qy);
        auto near = static_cast<uint32_t>(
            _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), r)));
        if (end - s < 4) near &= (1u << (end - s)) - 1;
        for (; near != 0; near &= near - 1) mark(s + static_cast<uint32_t>(std::countr_zero(near)));
      }
#else
      for (uint32_t s = begin; s < end; ++s) {
        const float dx = xs_[s] - p.x, dy = ys_[s] - p.y;
        if (dx * dx + dy * dy < radiusSq) mark(s);
      }
#endif
    }
    // The marks come out in ascending order from the words, each word cleared as it is read:
    // no sort, and the marks are ready for the next query.
    for (uint32_t w = lowWord; w <= highWord && lowWord != UINT32_MAX; ++w) {
      for (uint64_t bits = marks_[w]; bits != 0; bits &= bits - 1) {
        visit(static_cast<size_t>(w) * 64 + static_cast<size_t>(std::countr_zero(bits)));
      }
      marks_[w] = 0;
    }
  }

 private:
  /// Widening of the search's reach for the rounding of the moves and of the distances: far
  /// more than either.
  static constexpr float kReachSlack = 1.0001f;

  /// The column or row of cells that a coordinate lies in, clamped to the grid. The same
  /// function files the fish and bounds a search, and it never decreases as the coordinate
  /// grows: a fish within a search's reach lies in a cell the search reads.
  [[nodiscard]] int32_t Column(float x) const noexcept { return Clamp((x - originX_) * invCellSize_, columns_); }
  [[nodiscard]] int32_t Row(float y) const noexcept { return Clamp((y - originY_) * invCellSize_, rows_); }
  [[nodiscard]] static int32_t Clamp(float cell, int32_t count) noexcept {
    // Written so that a value that is not a number gives the first cell.
    return static_cast<int32_t>(std::max(0.0f, std::min(cell, static_cast<float>(count - 1))));
  }

  float originX_ = 0, originY_ = 0, invCellSize_ = 1;
  int32_t columns_ = 0, rows_ = 0;
  float radius_ = 0, slack_ = 0, reach_ = 0;
  float farthestMoveSq_ = 0;
  /// The first slot of each cell, row by row, and one past the last cell's: cell c holds the
  /// slots from cellStart_[c] to cellStart_[c + 1].
  std::vector<uint32_t> cellStart_;
  /// By slot: the fish's place (moved with it; three places of padding after the last slot) and
  /// its number in the school; by fish: its slot.
  std::vector<float> xs_, ys_;
  std::vector<uint32_t> fishOf_, slotOf_, cellOfFish_;
  /// One bit a fish: the neighbours of the query under way.
  std::vector<uint64_t> marks_;
};
