/*
 * Filters kit log lines through one static switch and routes them by kind to the engine's log.
 */
#include "kit/core/Development.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace Quellio::Lumakit::Core {

void Development::SetActiveLog(bool isActive) {
  // In a debug build SetActiveLog(false) therefore leaves logging on.
  isActiveLog = engine::Application::isDebugBuild() || isActive;
}

void Development::Log(std::string_view s, LogType type) {
  if (!isActiveLog) return;
  switch (type) {
    case LogType::Warning: engine::Log::Warning(s); return;
    case LogType::Log: engine::Log::Info(s); return;
    case LogType::Assert: return;
    case LogType::Error:
    case LogType::Exception: break;
  }
  // Error, Exception and any number outside the known kinds.
  engine::Log::Error(s);
}

// Calls through IDebug obey the same switch and routing as the static Log().
void Development::WriteLog(std::string_view s, LogType type) { Log(s, type); }

}  // namespace Quellio::Lumakit::Core
