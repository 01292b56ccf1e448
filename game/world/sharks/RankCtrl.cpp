#include "game/world/sharks/RankCtrl.h"

#include <utility>

void RankCtrl::Init() { _Statistics.clear(); }

int RankCtrl::PlayerIndex() const {
  const SharkStatistics* player = _PlayerStatistic.get();
  for (size_t i = 0; i < _Statistics.size(); ++i) {
    // Without the null test an expired entry would match an unset player.
    if (player && _Statistics[i].get() == player) return static_cast<int>(i);
  }
  return -1;
}

bool RankCtrl::IsPlayerOnTop() const {
  int index = PlayerIndex();
  return index >= 0 && index < 3;
}

void RankCtrl::Sort() {
  auto points = [](const engine::Weak<SharkStatistics>& s) {
    const SharkStatistics* record = s.get();
    return record ? record->_Point : 0;
  };
  // Sorted after every gain of any shark, and one gain moves one record: nearly every entry is
  // already in place, and is only compared, not copied.
  if (_Statistics.empty()) return;
  int before = points(_Statistics[0]);  // the points of the entry just before i
  for (size_t i = 1; i < _Statistics.size(); ++i) {
    const int p = points(_Statistics[i]);
    if (before >= p) {
      before = p;
      continue;
    }
    // It moves up; the entry that was before it is now at i, so `before` stays.
    engine::Weak<SharkStatistics> moving = std::move(_Statistics[i]);
    size_t j = i;
    while (j > 0 && points(_Statistics[j - 1]) < p) {
      _Statistics[j] = std::move(_Statistics[j - 1]);
      --j;
    }
    _Statistics[j] = std::move(moving);
  }
}
