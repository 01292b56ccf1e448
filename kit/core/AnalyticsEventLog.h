#pragma once
#include <nlohmann/json.hpp>
#include <string_view>

namespace Quellio::Lumakit::Core {

/// Writes an "analytics" line of the events file (backend, name, params) for an event a backend
/// has handed to its SDK. Nothing while no events file is open.
void WriteAnalyticsEvent(std::string_view backend, std::string_view name,
                         const nlohmann::ordered_json& params);

}  // namespace Quellio::Lumakit::Core
