/*
 * Packs an event's backend, name and parameters into one JSON object and writes it as a single
 * entry.
 */
#include "kit/core/AnalyticsEventLog.h"

#include "engine/core/EventLog.h"

namespace Quellio::Lumakit::Core {

void WriteAnalyticsEvent(std::string_view backend, std::string_view name,
                         const nlohmann::ordered_json& params) {
  if (!engine::EventLog::enabled()) return;
  engine::EventLog::Fields fields = engine::EventLog::Fields::object();
  fields["backend"] = backend;
  fields["name"] = name;
  // Params that are not a JSON object, null included, are replaced by {}.
  fields["params"] = params.is_object() ? params : nlohmann::ordered_json::object();
  engine::EventLog::Write("analytics", fields);
}

}  // namespace Quellio::Lumakit::Core
