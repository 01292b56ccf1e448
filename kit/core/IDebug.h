#pragma once
#include <string_view>

#include "kit/core/LogType.h"

namespace Quellio::Lumakit::Core {

/// The kit's log service, found in the registry.
class IDebug {
 public:
  virtual ~IDebug() = default;
  virtual void WriteLog(std::string_view s, LogType type) = 0;
};

}  // namespace Quellio::Lumakit::Core
