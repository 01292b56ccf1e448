#pragma once
#include <cstdint>

namespace Quellio::Lumakit::Core {

/// Kinds of kit log lines, numbered as the engine numbers its log kinds.
enum class LogType : int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

}  // namespace Quellio::Lumakit::Core
