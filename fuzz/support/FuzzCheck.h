#pragma once
// Shared by the fuzz targets: the input as text, a quiet console, and checks that stop the run
// with the broken promise in words (libFuzzer then saves the input that broke it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Only errors reach the console: a parser's warnings for every bad input would drown the run.
inline void Quiet() {
  static const bool once = [] {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    return true;
  }();
  (void)once;
}

/// Stops the run when `promise` does not hold.
inline void Check(bool promise, const char* what) {
  if (promise) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
