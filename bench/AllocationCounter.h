#pragma once
#include <cstdint>

/// Counts heap allocations made by the benchmark process (the binary replaces operator new),
/// so a benchmark can report allocations per frame of a running match.
struct AllocationCounter {
  static uint64_t count() noexcept;
};
