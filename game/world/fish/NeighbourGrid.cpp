#include "game/world/fish/NeighbourGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Cells are this much wider than the radius. Two fish within the radius then differ by less
// than 0.9991 of a cell on each axis, even after the float rounding of their difference (the
// step's own distance test rounds it) and the double rounding of the cell division, so they
// lie in the same or adjacent cells.
constexpr double kCellOverRadius = 1.001;
// Cell coordinates stay well inside int32, so that the cells around one can be named.
constexpr double kFarthestCell = 1 << 30;
// Buckets per fish: few enough to clear at every step, enough that unrelated cells seldom share.
constexpr size_t kBucketsPerFish = 2;

}  // namespace

void NeighbourGrid::Reserve(size_t fish) {
  const size_t buckets = std::bit_ceil(std::max<size_t>(fish * kBucketsPerFish, 16));
  heads_.reserve(buckets);
  bucketQuery_.reserve(buckets);
  next_.reserve(fish);
  prev_.reserve(fish);
  bucketOf_.reserve(fish);
}

bool NeighbourGrid::CellOf(engine::Vector2 p, Cell& cell) const {
  const double x = std::floor(static_cast<double>(p.x) * invCellSize_);
  const double y = std::floor(static_cast<double>(p.y) * invCellSize_);
  // Also false for a position that is not a number: no comparison with it holds.
  if (!(std::fabs(x) < kFarthestCell && std::fabs(y) < kFarthestCell)) return false;
  cell = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  return true;
}

uint32_t NeighbourGrid::BucketOf(Cell cell) const noexcept {
  const uint32_t h = static_cast<uint32_t>(cell.x) * 73856093u ^ static_cast<uint32_t>(cell.y) * 19349663u;
  return (h ^ (h >> 16)) & bucketMask_;
}

void NeighbourGrid::Link(uint32_t i, uint32_t bucket) {
  bucketOf_[i] = bucket;
  prev_[i] = kNone;
  next_[i] = heads_[bucket];
  if (next_[i] != kNone) prev_[next_[i]] = i;
  heads_[bucket] = i;
}

void NeighbourGrid::Unlink(uint32_t i) {
  const uint32_t bucket = bucketOf_[i];
  if (bucket == kNone) return;
  if (prev_[i] != kNone) {
    next_[prev_[i]] = next_[i];
  } else {
    heads_[bucket] = next_[i];
  }
  if (next_[i] != kNone) prev_[next_[i]] = prev_[i];
  bucketOf_[i] = kNone;
}

bool NeighbourGrid::Build(std::span<const engine::Vector2> positions, float radius) {
  if (!(radius > 0) || !std::isfinite(radius)) return false;
  invCellSize_ = 1 / (static_cast<double>(radius) * kCellOverRadius);
  const size_t n = positions.size();
  const size_t buckets = std::bit_ceil(std::max<size_t>(n * kBucketsPerFish, 16));
  bucketMask_ = static_cast<uint32_t>(buckets - 1);
  heads_.assign(buckets, kNone);
  bucketQuery_.assign(buckets, 0);
  query_ = 0;
  next_.resize(n);
  prev_.resize(n);
  bucketOf_.resize(n);
  // Filed last to first, so that each bucket's list runs in ascending order (fewer swaps for
  // the sort of the candidates).
  for (size_t k = n; k-- > 0;) {
    Cell cell;
    if (!CellOf(positions[k], cell)) return false;
    Link(static_cast<uint32_t>(k), BucketOf(cell));
  }
  return true;
}

bool NeighbourGrid::Move(uint32_t i, engine::Vector2 to) {
  Cell cell;
  if (!CellOf(to, cell)) return false;
  const uint32_t bucket = BucketOf(cell);
  if (bucket == bucketOf_[i]) return true;
  Unlink(i);
  Link(i, bucket);
  return true;
}

void NeighbourGrid::Remove(uint32_t i) { Unlink(i); }

void NeighbourGrid::Candidates(engine::Vector2 p, uint32_t self, std::vector<uint32_t>& out) {
  out.clear();
  Cell centre;
  if (!CellOf(p, centre)) return;  // a fish that has left the school asks for no one
  if (++query_ == 0) {
    std::fill(bucketQuery_.begin(), bucketQuery_.end(), 0);  // the counter wrapped: start over
    query_ = 1;
  }
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const uint32_t bucket = BucketOf({centre.x + dx, centre.y + dy});
      if (bucketQuery_[bucket] == query_) continue;
      bucketQuery_[bucket] = query_;
      for (uint32_t j = heads_[bucket]; j != kNone; j = next_[j]) {
        if (j != self) out.push_back(j);
      }
    }
  }
  // A handful each: an insertion sort beats the general one here.
  for (size_t k = 1; k < out.size(); ++k) {
    const uint32_t v = out[k];
    size_t m = k;
    for (; m > 0 && out[m - 1] > v; --m) out[m] = out[m - 1];
    out[m] = v;
  }
}
