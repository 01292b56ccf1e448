// Feeds arbitrary bytes to the package switches parser. Besides never crashing or throwing, a
// text it cannot read must leave every package on with one problem, and the switches it does
// read must come back the same from a clean text written out of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/ServiceConfigurations.h"

namespace {
namespace Core = Quellio::Lumakit::Core;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  const Core::ServiceConfigurations switches = Core::ServiceConfigurations::Parse(bytes, problems);
  if (!switches.configs) std::abort();  // a parsed text always has a list, possibly empty
  if (!switches.IsEnable("")) std::abort();
  for (const std::string& problem : problems) {
    if (problem.empty()) std::abort();
  }
  if (!nlohmann::json::accept(bytes) && (problems.size() != 1 || !switches.configs->empty())) std::abort();

  // Every name answers as its first entry says, whatever its case.
  for (const Core::ServiceConfiguration& config : *switches.configs) {
    bool expected = config.enable;
    for (const Core::ServiceConfiguration& earlier : *switches.configs) {
      if (&earlier == &config) break;
      if (Core::EqualsIgnoreCase(earlier.name, config.name)) {
        expected = earlier.enable;
        break;
      }
    }
    if (!config.name.empty() && switches.IsEnable(config.name) != expected) std::abort();
  }

  nlohmann::json clean = {{"configs", nlohmann::json::array()}};
  for (const Core::ServiceConfiguration& config : *switches.configs) {
    clean["configs"].push_back({{"name", config.name}, {"enable", config.enable}});
  }
  std::vector<std::string> again;
  const Core::ServiceConfigurations reread = Core::ServiceConfigurations::Parse(clean.dump(), again);
  if (!again.empty() || reread.configs->size() != switches.configs->size()) std::abort();
  for (size_t i = 0; i < reread.configs->size(); ++i) {
    if ((*reread.configs)[i].name != (*switches.configs)[i].name ||
        (*reread.configs)[i].enable != (*switches.configs)[i].enable) {
      std::abort();
    }
  }
  return 0;
}
