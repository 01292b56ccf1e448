#pragma once
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Vector2.h"

/// A grid over one school's fish for its steering step: it answers "which fish may lie within
/// the neighbour radius of this point" from the four cells around it instead of from the whole
/// school, and follows each fish as the step moves it. It only narrows the search: the caller
/// still tests every candidate's distance exactly, so a step over the grid finds the same
/// neighbours, bit for bit, as one that compares every pair.
///
/// The cells cover the school's box as the step finds it, with a margin for the step's moves,
/// in one dense array; a fish that swims out of the box is kept on a list of its own that every
/// query reads.
class NeighbourGrid {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  /// Makes room for a school of `fish` fish, so that a step over as many allocates nothing.
  void Reserve(size_t fish);
  /// Files fish 0 to n-1 at (`xs[k]`, `ys[k]`) in cells a little over twice `radius` wide.
  /// False when the radius or a position is not a finite number, or the radius is not
  /// positive: the caller then compares every pair.
  [[nodiscard]] bool Build(std::span<const float> xs, std::span<const float> ys, float radius);
  /// Fish i is now at `to` (a finite position).
  void Move(uint32_t i, engine::Vector2 to);
  /// Fish i has left the school: it is no longer anyone's candidate.
  void Remove(uint32_t i);
  /// Calls `visit(j)` for every fish j that may lie within the radius of `p`, `self` left out,
  /// each once, in ascending order (the order a step sums its neighbours in).
  template <class Visit>
  void VisitCandidates(engine::Vector2 p, uint32_t self, Visit&& visit) {
    Mark(p, self);
    // The marks come out in ascending order from the words, each word cleared as it is read:
    // no sort, and the marks are ready for the next query.
    for (size_t w = 0; w < marks_.size(); ++w) {
      for (uint64_t bits = marks_[w]; bits != 0; bits &= bits - 1) {
        visit(static_cast<uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits))));
      }
      marks_[w] = 0;
    }
  }

 private:
  /// The cell of a point, or the overflow list's index for a point outside the cells.
  [[nodiscard]] uint32_t CellOf(engine::Vector2 p) const noexcept;
  /// Marks the fish of the four cells around `p` and of the overflow list, `self` left out.
  void Mark(engine::Vector2 p, uint32_t self);
  void Link(uint32_t i, uint32_t cell);
  void Unlink(uint32_t i);

  double originX_ = 0, originY_ = 0, invCellSize_ = 1;
  int32_t columns_ = 0, rows_ = 0;
  uint32_t overflow_ = 0;  // the index of the overflow list, after the cells
  /// The first fish of each cell's list (and of the overflow list), valid while its stamp is
  /// the current build's: a step clears no cells, it only counts builds.
  struct Head {
    uint32_t build = 0;
    uint32_t first = kNone;
  };
  [[nodiscard]] uint32_t First(uint32_t cell) const noexcept {
    return heads_[cell].build == build_ ? heads_[cell].first : kNone;
  }
  void SetFirst(uint32_t cell, uint32_t fish) noexcept { heads_[cell] = {build_, fish}; }
  std::vector<Head> heads_;
  uint32_t build_ = 0;
  /// Each fish's neighbours in its cell's list, and its cell (kNone once it has left).
  std::vector<uint32_t> next_, prev_, cellOf_;
  /// One bit a fish: the candidates of the query under way.
  std::vector<uint64_t> marks_;
};
