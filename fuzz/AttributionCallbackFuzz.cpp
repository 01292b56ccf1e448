// Feeds arbitrary text to the attribution SDK's callback reader (conversion and app-open data
// arrive as JSON text from the SDK's servers). Besides never crashing or throwing: only a JSON
// object yields entries, and each of them is a key of that object.
#include <nlohmann/json.hpp>

#include "sdk/attribution/Tracker.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const auto map = sdk::attribution::Tracker::ParseCallbackText(text);
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    fuzz::Check(map.empty(), "text that is not a JSON object gives no entries");
    return 0;
  }
  fuzz::Check(map.size() == parsed.size(), "one entry per key");
  for (const auto& [key, value] : map) {
    fuzz::Check(parsed.contains(key), "every entry is a key of the object");
    const auto& original = parsed.at(key);
    if (original.is_string()) fuzz::Check(value == original.get<std::string>(), "a text value is passed on as it is");
  }
  return 0;
}
