/*
 * Ranks sharks through weak references, so a listed record may already be gone when it is searched
 * for or sorted.
 */
#include "game/world/sharks/RankCtrl.h"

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
    // An expired record counts as 0, which still ranks above negative points.
    return record ? record->_Point : 0;
  };
  for (size_t i = 1; i < _Statistics.size(); ++i) {
    engine::Weak<SharkStatistics> moving = _Statistics[i];
    int p = points(moving);
    size_t j = i;
    while (j > 0 && points(_Statistics[j - 1]) < p) {
      _Statistics[j] = _Statistics[j - 1];
      --j;
    }
    _Statistics[j] = moving;
  }
}
