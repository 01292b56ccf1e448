#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace engine {

/// Calls `call` with each of `items` as they are now, from a copy, so `call` may change the list
/// (or destroy its owner) while the walk goes on. Lists of up to `Inline` items are copied onto
/// the stack: notifying a few listeners costs no allocation.
template <size_t Inline = 8, class T, class Call>
void ForEachInSnapshot(const std::vector<T>& items, Call&& call) {
  if (items.empty()) return;
  if (items.size() > Inline) {
    const std::vector<T> copy = items;
    for (const T& item : copy) call(item);
    return;
  }
  std::array<std::optional<T>, Inline> copy;
  const size_t count = items.size();
  for (size_t i = 0; i < count; ++i) copy[i].emplace(items[i]);
  for (size_t i = 0; i < count; ++i) call(*copy[i]);
}

}  // namespace engine
