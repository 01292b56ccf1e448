/*
 * Keeps one process-wide list of destroy functions, filled by Track and emptied from the back by
 * DestroyAll.
 */
#include "game/shell/ISingleton.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& Destroyers() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

void ISingleton::Track(std::function<void()> destroy) { Destroyers().push_back(std::move(destroy)); }

void ISingleton::DestroyAll() {
  auto& list = Destroyers();
  while (!list.empty()) {
    auto destroy = std::move(list.back());
    // Removed before it is called, so a destroyer that tracks a new singleton leaves the list
    // consistent and the loop picks that one up too.
    list.pop_back();
    destroy();
  }
}
