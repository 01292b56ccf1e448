/*
 * Logs the error line for a configuration asset that could not be loaded.
 */
#include "kit/core/ConfigurationService.h"

#include <string>

#include "engine/core/Log.h"

namespace Quellio::Lumakit::Core {

void ConfigurationService::ReportMissing(std::string_view name) {
  engine::Log::Error("Could not found " + std::string(name) + " asset");
}

}  // namespace Quellio::Lumakit::Core
