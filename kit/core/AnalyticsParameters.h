#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/core/AnalyticsValue.h"

namespace Quellio::Lumakit::Core {

/// The parameters of an analytics event: text keys with values, enumerated in insertion order.
class AnalyticsParameters {
 public:
  using Entry = std::pair<std::string, AnalyticsValue>;

  AnalyticsParameters() = default;
  AnalyticsParameters(std::initializer_list<Entry> entries);

  /// Adds a key; a key added twice is a programming error (asserted) and keeps its first value.
  void Add(std::string key, AnalyticsValue value);

  /// Removes every entry; the storage stays for the next event's entries.
  void Clear() noexcept { entries_.clear(); }
  void Reserve(size_t count) { entries_.reserve(count); }

  [[nodiscard]] const AnalyticsValue* Find(std::string_view key) const;
  [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
  [[nodiscard]] size_t size() const noexcept { return entries_.size(); }
  [[nodiscard]] auto begin() const noexcept { return entries_.begin(); }
  [[nodiscard]] auto end() const noexcept { return entries_.end(); }
  [[nodiscard]] const std::vector<Entry>& entries() const noexcept { return entries_; }

  bool operator==(const AnalyticsParameters&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace Quellio::Lumakit::Core
