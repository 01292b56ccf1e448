/*
 * Builds an event's parameter list as a vector searched from the front, which keeps insertion
 * order.
 */
#include "kit/core/AnalyticsParameters.h"

#include <cassert>

namespace Quellio::Lumakit::Core {

AnalyticsParameters::AnalyticsParameters(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) Add(e.first, e.second);
}

void AnalyticsParameters::Add(std::string key, AnalyticsValue value) {
  const bool duplicate = Find(key) != nullptr;
  assert(!duplicate && "AnalyticsParameters::Add: every key of an event is added once");
  // With asserts compiled out a repeated key still stops here: adding a=1, then a=2 leaves a=1.
  if (duplicate) return;
  entries_.emplace_back(std::move(key), std::move(value));
}

const AnalyticsValue* AnalyticsParameters::Find(std::string_view key) const {
  for (const Entry& e : entries_) {
    if (e.first == key) return &e.second;
  }
  // Null means an absent key; a stored but missing value gives a non-null pointer.
  return nullptr;
}

}  // namespace Quellio::Lumakit::Core
