#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "game/shell/SingletonComponent.h"
#include "game/world/sharks/SharkStatistics.h"

/// The live ranking: the seven sharks' records, kept in descending order of points by the HUD.
class RankCtrl : public SingletonComponent<RankCtrl> {
 public:
  std::vector<engine::Weak<SharkStatistics>> _Statistics;
  engine::Weak<SharkStatistics> _PlayerStatistic;

  /// Empties the list; the first step of every match set-up.
  void Init();
  /// The player finished (or stands) among the first three after the last re-sort.
  [[nodiscard]] bool IsPlayerOnTop() const;
  /// Where the player's record stands, from 0; -1 when it is not listed.
  [[nodiscard]] int PlayerIndex() const;
  /// Sorts the list by points, highest first. Equal points keep their order: an entry moves
  /// only past entries with strictly fewer points (an insertion sort, stable, and allocation
  /// free for seven entries).
  void Sort();
};
