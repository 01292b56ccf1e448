/*
 * Turns the JSON text of package switches into a list and answers whether a package is on. Load
 * fetches the text resource and hands it to Parse, which collects problems as strings, and Load
 * then logs them. Each failure path leans towards "on": an unreadable text or a bad entry leaves
 * no switch behind, and IsEnable treats a package without a switch as enabled.
 */
#include "kit/core/ServiceConfigurations.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace Quellio::Lumakit::Core {

namespace {
// Bytes outside A to Z pass through unchanged, whatever the locale; 'Q' becomes 'q'.
constexpr char ToLowerAscii(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

bool ServiceConfigurations::IsEnable(std::string_view serviceName) const {
  // An empty list and a missing one give the same answer, since the loop below then finds nothing.
  if (serviceName.empty() || !configs) return true;
  for (const ServiceConfiguration& config : *configs) {
    // The first match decides, so with "A" off followed by "a" on, both spellings read as off.
    if (EqualsIgnoreCase(config.name, serviceName)) return config.enable;
  }
  return true;
}

ServiceConfigurations ServiceConfigurations::Parse(std::string_view text,
                                                   std::vector<std::string>& problems) {
  using Json = nlohmann::json;
  ServiceConfigurations result;
  // Done before the first early return, so that every result of Parse holds a list, even if empty.
  result.configs.emplace();
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // The parser's message says where it broke (line and column).
    problems.push_back(fmt::format("is not valid JSON ({}); every package stays on", e.what()));
    return result;
  }
  if (!root.is_object()) {
    problems.push_back("must be an object with a \"configs\" list; every package stays on");
    return result;
  }
  auto configs = root.find("configs");
  // A missing or null "configs" counts as no switches and is not reported as a problem.
  if (configs == root.end() || configs->is_null()) return result;
  if (!configs->is_array()) {
    problems.push_back("\"configs\" must be a list; every package stays on");
    return result;
  }
  for (size_t i = 0; i < configs->size(); ++i) {
    const Json& entry = (*configs)[i];
    // The index counts from zero: a bad second entry is reported as configs[1].
    auto skip = [&](std::string_view what) {
      problems.push_back(fmt::format("configs[{}]: {}; the entry is ignored", i, what));
    };
    if (!entry.is_object()) {
      skip("expected {\"name\": text, \"enable\": true or false}");
      continue;
    }
    auto name = entry.find("name");
    auto enable = entry.find("enable");
    if (name == entry.end() || !name->is_string()) {
      skip("\"name\" must be a text");
      continue;
    }
    // A switch that does not say on or off must not turn a package off by default.
    if (enable == entry.end() || !enable->is_boolean()) {
      skip("\"enable\" must be true or false");
      continue;
    }
    // Reached only after both type checks, so neither get can meet a wrong type.
    result.configs->push_back({name->get<std::string>(), enable->get<bool>()});
  }
  return result;
}

ServiceConfigurations ServiceConfigurations::Load() {
  std::shared_ptr<const engine::TextAsset> asset = engine::Resources::LoadText(kResourceName);
  if (!asset) {
    ServiceConfigurations all;
    all.configs.emplace();
    return all;
  }
  std::vector<std::string> problems;
  ServiceConfigurations result = Parse(asset->text, problems);
  // Each problem is worded to follow the resource name, as in "ServiceConfigurations must be an
  // object ...".
  for (const std::string& problem : problems)
    engine::Log::Error(fmt::format("{} {}", kResourceName, problem));
  return result;
}

}  // namespace Quellio::Lumakit::Core
