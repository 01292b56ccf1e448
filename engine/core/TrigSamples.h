#pragma once
#include <string>
#include <vector>

namespace engine {

/// A fixed set of inputs to every Trig function with their results as bit patterns, one line each
/// ("sin 0x3f800000 0x3f576aa4", two inputs for atan2), then for each function a digest of its
/// results over 65536 more ("sweep sin 65536 0x..."). Two builds agree on the world's maths
/// when they print the same lines; `--maths-check` prints them, in the window, headless and in
/// the page.
[[nodiscard]] std::vector<std::string> TrigSampleLines();

}  // namespace engine
