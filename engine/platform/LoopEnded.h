#pragma once
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

/// What a host whose loop is the browser's calls once the run is over: the frames it ran, and
/// the exception that escaped a frame and ended the run early, or null.
using LoopEnded = std::function<void(int64_t frames, std::exception_ptr failure)>;

}  // namespace engine
