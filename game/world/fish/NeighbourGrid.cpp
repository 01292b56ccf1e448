#include "game/world/fish/NeighbourGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells are at least this much wider than the radius: twice, and a little more. A fish within
// the radius of a point then lies less than 0.4996 of a cell from it on each axis, even after
// the float rounding of their difference (the step's own distance test rounds it) and the
// double rounding of the cell arithmetic, so it lies in the two cells on each axis that hold
// the points half a cell either side: four cells to read, where cells as wide as the radius
// need nine (measured: the four read faster, their extra candidates cost less than five lists).
constexpr double kCellOverRadius = 2.002;
// Cells at most, per fish and in all: a school strewn wide gets wider cells rather than a
// large, sparse array. Cells no wider than they must be keep the candidates
// few: a school's box spans its stragglers, while most fish crowd near its target, and widening
// the cells to the box's size gave most fish dozens of candidates and cost more than the pairs.
constexpr double kCellsPerFish = 32;
constexpr double kCellsAtLeast = 1024;
// Cells of margin around the box on each side: a step moves a fish by its velocity, a few
// units at most, and a fish that leaves the cells is read by every query.
constexpr double kMarginCells = 2;

// floor for values already clamped to a small range: a conversion and a compare, where
// std::floor is a call on the baseline instruction set.
int32_t FloorSmall(double v) {
  const auto t = static_cast<int32_t>(v);
  return t - (v < static_cast<double>(t) ? 1 : 0);
}

}  // namespace

void NeighbourGrid::Reserve(size_t fish) {
  heads_.reserve(static_cast<size_t>(static_cast<double>(fish) * kCellsPerFish + kCellsAtLeast) + 1);
  next_.reserve(fish);
  prev_.reserve(fish);
  cellOf_.reserve(fish);
  marks_.reserve((fish + 63) / 64);
}

uint32_t NeighbourGrid::CellOf(engine::Vector2 p) const noexcept {
  const double fx = (static_cast<double>(p.x) - originX_) * invCellSize_;
  const double fy = (static_cast<double>(p.y) - originY_) * invCellSize_;
  // Written so that a position that is not a number fails too.
  if (!(fx >= 0 && fx < columns_ && fy >= 0 && fy < rows_)) return overflow_;
  return static_cast<uint32_t>(static_cast<int32_t>(fy) * columns_ + static_cast<int32_t>(fx));
}

void NeighbourGrid::Link(uint32_t i, uint32_t cell) {
  cellOf_[i] = cell;
  prev_[i] = kNone;
  next_[i] = First(cell);
  if (next_[i] != kNone) prev_[next_[i]] = i;
  SetFirst(cell, i);
}

void NeighbourGrid::Unlink(uint32_t i) {
  const uint32_t cell = cellOf_[i];
  if (cell == kNone) return;
  if (prev_[i] != kNone) {
    next_[prev_[i]] = next_[i];
  } else {
    SetFirst(cell, next_[i]);
  }
  if (next_[i] != kNone) prev_[next_[i]] = prev_[i];
  cellOf_[i] = kNone;
}

bool NeighbourGrid::Build(std::span<const float> xs, std::span<const float> ys, float radius) {
  const size_t n = std::min(xs.size(), ys.size());
  if (!(radius > 0) || !std::isfinite(radius) || n == 0) return false;
  double minX = xs[0], maxX = minX, minY = ys[0], maxY = minY;
  for (size_t k = 0; k < n; ++k) {
    if (!std::isfinite(xs[k]) || !std::isfinite(ys[k])) return false;
    minX = std::min(minX, static_cast<double>(xs[k]));
    maxX = std::max(maxX, static_cast<double>(xs[k]));
    minY = std::min(minY, static_cast<double>(ys[k]));
    maxY = std::max(maxY, static_cast<double>(ys[k]));
  }
  const double most = static_cast<double>(n) * kCellsPerFish + kCellsAtLeast;
  double cell = static_cast<double>(radius) * kCellOverRadius;
  // Widen the cells until the box and its margins take no more than `most` of them.
  for (;;) {
    const double columns = std::floor((maxX - minX) / cell) + 1 + 2 * kMarginCells;
    const double rows = std::floor((maxY - minY) / cell) + 1 + 2 * kMarginCells;
    if (columns * rows <= most) {
      columns_ = static_cast<int32_t>(columns);
      rows_ = static_cast<int32_t>(rows);
      break;
    }
    cell *= std::sqrt(columns * rows / most);
  }
  invCellSize_ = 1 / cell;
  originX_ = minX - kMarginCells * cell;
  originY_ = minY - kMarginCells * cell;
  overflow_ = static_cast<uint32_t>(columns_ * rows_);
  if (heads_.size() <= overflow_) heads_.resize(static_cast<size_t>(overflow_) + 1);
  if (++build_ == 0) {
    std::fill(heads_.begin(), heads_.end(), Head{});  // the count wrapped: start over
    build_ = 1;
  }
  next_.resize(n);
  prev_.resize(n);
  cellOf_.resize(n);
  marks_.assign((n + 63) / 64, 0);
  for (size_t k = 0; k < n; ++k) Link(static_cast<uint32_t>(k), CellOf({xs[k], ys[k]}));
  return true;
}

void NeighbourGrid::Move(uint32_t i, engine::Vector2 to) {
  const uint32_t cell = CellOf(to);
  if (cell == cellOf_[i]) return;
  Unlink(i);
  Link(i, cell);
}

void NeighbourGrid::Remove(uint32_t i) { Unlink(i); }

void NeighbourGrid::Mark(engine::Vector2 p, uint32_t self) {
  auto markList = [this](uint32_t cell) {
    for (uint32_t j = First(cell); j != kNone; j = next_[j]) marks_[j / 64] |= uint64_t{1} << (j % 64);
  };
  markList(overflow_);
  // The two by two cells holding the points half a cell either side of p, clamped to the array:
  // for a point outside it, the edge cells next to it (a neighbour inside lies in one of them).
  // Clamping before the conversion keeps far points and non-numbers out of the integer range.
  const double fx = std::clamp((static_cast<double>(p.x) - originX_) * invCellSize_ - 0.5, -2.0, columns_ + 1.0);
  const double fy = std::clamp((static_cast<double>(p.y) - originY_) * invCellSize_ - 0.5, -2.0, rows_ + 1.0);
  if (std::isfinite(fx) && std::isfinite(fy)) {
    const int32_t cx = FloorSmall(fx), cy = FloorSmall(fy);
    const int32_t x0 = std::max(cx, 0), x1 = std::min(cx + 1, columns_ - 1);
    const int32_t y0 = std::max(cy, 0), y1 = std::min(cy + 1, rows_ - 1);
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) markList(static_cast<uint32_t>(y * columns_ + x));
    }
  }
  marks_[self / 64] &= ~(uint64_t{1} << (self % 64));
}
