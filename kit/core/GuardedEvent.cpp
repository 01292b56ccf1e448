/*
 * Turns a subscriber's failure into one Error line in the kit's log, looking the log service up on
 * each call.
 */
#include "kit/core/GuardedEvent.h"

#include <string>

#include "kit/core/Bootstrap.h"
#include "kit/core/IDebug.h"

namespace Quellio::Lumakit::Core {

void ReportSubscriberFailure(std::string_view message) {
  if (IDebug* debug = Bootstrap::GetService<IDebug>()) {
    debug->WriteLog("Ads Analytics error: " + std::string(message), LogType::Error);
  }
}

}  // namespace Quellio::Lumakit::Core
