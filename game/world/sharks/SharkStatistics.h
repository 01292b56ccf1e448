#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

/// A shark's record in the match: nick name, name colour, level, experience towards the next
/// level and points. Its level sets the shark's size; its points decide who eats whom between
/// two sharks and the order of the ranking.
class SharkStatistics : public engine::Component {
 public:
  engine::Color _NameColor = engine::Color::white();
  bool _isAi = true;
  int _Level = 1;
  int _Exp = 0;
  int _Point = 0;
  std::string _Name;
  /// Which shark of the match this record is: 0 the player, 1 to 6 the AI sharks in the order
  /// they were set up. Names may repeat; tools tell the sharks apart by this.
  int slot = 0;

  [[nodiscard]] bool _IsAI() const noexcept { return _isAi; }

  /// Resets the record for a match. The player's shark takes the stored nick name instead of
  /// `name` ("You" when none was stored).
  void Init(const std::string& name);
  /// Experience needed to reach the next level: 2^(level + 3).
  [[nodiscard]] int NextExp() const;
  [[nodiscard]] float PercentExp() const;
  /// Size at the start of the current level, and at its end.
  [[nodiscard]] float CurSize() const;
  [[nodiscard]] float NextSize() const;
  /// -1, 0 or 1 as this record has fewer, as many or more points than `statistic`.
  [[nodiscard]] int Compare(const SharkStatistics& statistic) const;

  /// The growth step shared by every shark: adds e experience (e < 0 for a poison bite) and
  /// 10 e points, and returns the shark's new uniform scale. Levels up (by one at most) when the
  /// experience reaches NextExp; `leveledUp` tells whether it did.
  float Grow(int e, bool* leveledUp = nullptr);
};
