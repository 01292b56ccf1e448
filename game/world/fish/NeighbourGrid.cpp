#include "game/world/fish/NeighbourGrid.h"

#include <algorithm>
#include <limits>

namespace {

// Cells 1.6 radii wide: a query reads the two or three cells on each axis that its reach
// covers, each with a few fish. Measured (BM_SchoolSteeringBySize, ns a fish at 96 / 192 fish):
// 1.6 radii 50 / 55, 1.0 54 / 60, 2.0 53 / 58-63, 3.0 57 / 65, 4.0 60 / 65: wider cells give
// each query more fish to test, narrower ones more cells to read.
constexpr double kCellOverRadius = 1.6;
// Cells at most, per fish and in all: a school strewn wide gets wider cells rather than a
// large, sparse array that each step would clear.
constexpr double kCellsPerFish = 4;
constexpr double kCellsAtLeast = 64;

}  // namespace

void NeighbourGrid::Reserve(size_t fish) {
  cellStart_.reserve(static_cast<size_t>(static_cast<double>(fish) * kCellsPerFish + kCellsAtLeast) + 2);
  xs_.reserve(fish + 3);
  ys_.reserve(fish + 3);
  fishOf_.reserve(fish);
  slotOf_.reserve(fish);
  cellOfFish_.reserve(fish);
  marks_.reserve((fish + 63) / 64);
}

bool NeighbourGrid::Build(std::span<const float> xs, std::span<const float> ys, float radius, Box box) {
  const size_t n = std::min(xs.size(), ys.size());
  if (!(radius > 0) || !std::isfinite(radius) || n == 0) return false;
  if (!std::isfinite(box.minX) || !std::isfinite(box.maxX) || !std::isfinite(box.minY) || !std::isfinite(box.maxY)) {
    return false;
  }
  const double minX = box.minX, maxX = std::max(box.maxX, box.minX), minY = box.minY, maxY = std::max(box.maxY, box.minY);
  const double most = static_cast<double>(n) * kCellsPerFish + kCellsAtLeast;
  double cell = static_cast<double>(radius) * kCellOverRadius;
  // Widen the cells until the box takes no more than `most` of them.
  for (;;) {
    const double columns = std::floor((maxX - minX) / cell) + 1;
    const double rows = std::floor((maxY - minY) / cell) + 1;
    if (columns * rows <= most) {
      columns_ = static_cast<int32_t>(columns);
      rows_ = static_cast<int32_t>(rows);
      break;
    }
    cell *= std::sqrt(columns * rows / most) * 1.01;
  }
  invCellSize_ = static_cast<float>(1 / cell);
  originX_ = box.minX;
  originY_ = box.minY;
  radius_ = radius;
  // Room for the rounding of the moves, which grows with the coordinates (and of the cell
  // arithmetic, which the filing and the searches share).
  slack_ = static_cast<float>(1e-6 * (std::fabs(minX) + std::fabs(maxX) + std::fabs(minY) + std::fabs(maxY) + 1));
  reach_ = radius_ * kReachSlack + slack_;
  farthestMoveSq_ = 0;

  // A counting sort by cell: the counts, their running sums (each cell's end), then the fish
  // from the last to the first, each put just before its cell's end, which leaves every cell's
  // fish in ascending order and each cell's start where its end was.
  const auto cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  cellStart_.assign(cells + 1, 0);
  cellOfFish_.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const auto c = static_cast<uint32_t>(Row(ys[k]) * columns_ + Column(xs[k]));
    cellOfFish_[k] = c;
    ++cellStart_[c];
  }
  for (size_t c = 1; c < cells; ++c) cellStart_[c] += cellStart_[c - 1];
  cellStart_[cells] = static_cast<uint32_t>(n);
  xs_.assign(n + 3, std::numeric_limits<float>::infinity());
  ys_.assign(n + 3, std::numeric_limits<float>::infinity());
  fishOf_.resize(n);
  slotOf_.resize(n);
  for (size_t k = n; k-- > 0;) {
    const uint32_t slot = --cellStart_[cellOfFish_[k]];
    fishOf_[slot] = static_cast<uint32_t>(k);
    slotOf_[k] = slot;
    xs_[slot] = xs[k];
    ys_[slot] = ys[k];
  }
  marks_.assign((n + 63) / 64, 0);
  return true;
}

void NeighbourGrid::Remove(uint32_t i) noexcept {
  // No distance to it is within any radius.
  xs_[slotOf_[i]] = std::numeric_limits<float>::infinity();
}
