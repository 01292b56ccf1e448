#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Vector2.h"

/// A hash grid over one school's fish for its steering step: it answers "which fish may lie
/// within the neighbour radius of this point" from the nine cells around it instead of from the
/// whole school, and follows each fish as the step moves it. It only narrows the search: the
/// caller still tests every candidate's distance exactly, so a step over the grid finds the same
/// neighbours, bit for bit, as one that compares every pair.
class NeighbourGrid {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  /// Makes room for a school of `fish` fish, so that a step over as many allocates nothing.
  void Reserve(size_t fish);
  /// Files fish 0 to n-1 at `positions` in cells a little wider than `radius`. False when the
  /// radius or a position does not fit a grid (not finite, not positive, too far out): the
  /// caller then compares every pair.
  [[nodiscard]] bool Build(std::span<const engine::Vector2> positions, float radius);
  /// Fish i is now at `to`. False when the new place does not fit the grid, which is then of no
  /// more use in this step.
  [[nodiscard]] bool Move(uint32_t i, engine::Vector2 to);
  /// Fish i has left the school: it is no longer anyone's candidate.
  void Remove(uint32_t i);
  /// Every fish that may lie within the radius of `p`, `self` left out, each once, in ascending
  /// order (the order a step sums its neighbours in). Overwrites `out`.
  void Candidates(engine::Vector2 p, uint32_t self, std::vector<uint32_t>& out);

 private:
  struct Cell {
    int32_t x = 0, y = 0;
  };
  /// The cell of a point; false when it lies too far out for the cells' integer coordinates.
  [[nodiscard]] bool CellOf(engine::Vector2 p, Cell& cell) const;
  [[nodiscard]] uint32_t BucketOf(Cell cell) const noexcept;
  void Link(uint32_t i, uint32_t bucket);
  void Unlink(uint32_t i);

  double invCellSize_ = 1;
  uint32_t bucketMask_ = 0;
  /// The first fish of each bucket's list, or kNone.
  std::vector<uint32_t> heads_;
  /// Each fish's neighbours in its bucket's list, and its bucket (kNone once it has left).
  std::vector<uint32_t> next_, prev_, bucketOf_;
  /// The query that last read each bucket: nine cells can share a bucket, which is read once.
  std::vector<uint32_t> bucketQuery_;
  uint32_t query_ = 0;
};
