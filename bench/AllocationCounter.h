#pragma once
#include <cstdint>

/// Counts heap allocations made anywhere in the benchmark process: the binary wraps malloc,
/// calloc, realloc and the aligned allocators (operator new comes through malloc), so C
/// libraries and every thread count too. A benchmark reports allocations per frame of a
/// running match, or the bytes a load asked for.
struct AllocationCounter {
  [[nodiscard]] static uint64_t count() noexcept;
  /// Bytes asked for so far (a realloc counts its new size).
  [[nodiscard]] static uint64_t bytes() noexcept;
};
