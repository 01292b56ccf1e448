#pragma once
#include <string_view>

#include "engine/core/Object.h"
#include "kit/core/IDebug.h"
#include "kit/core/LogType.h"

namespace Quellio::Lumakit::Core {

/// The kit's logger: kit lines go to the engine's log by kind; Assert lines are dropped.
class Development : public engine::Object, public IDebug {
 public:
  /// Whether kit lines are written at all; on from the start.
  static inline bool isActiveLog = true;

  /// Switches kit logging; a debug build keeps it on whatever `isActive` says.
  static void SetActiveLog(bool isActive);
  static void Log(std::string_view s, LogType type);

  void WriteLog(std::string_view s, LogType type) override;
};

}  // namespace Quellio::Lumakit::Core
