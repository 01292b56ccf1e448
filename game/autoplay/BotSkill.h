#pragma once
#include <optional>
#include <string_view>

/// How well the bot plays: how fast it reacts, how steadily it aims, how early it runs from a
/// shark that would eat it and how often it overlooks one. `expert` is the sharpest player the
/// bot can be and draws nothing at random; the others stand for slower, more careless players.
struct BotSkill {
  /// Seconds (unscaled) from seeing a button to pressing it.
  float reactionSeconds = 0.4f;
  /// Seconds of match between two steering decisions: a slower player re-aims less often.
  float steerSeconds = 0.2f;
  /// Units within which the bot starts running from a shark that out-points it.
  float dangerRange = 9;
  /// The largest error, in radians either way, added to each steering decision.
  float aimNoise = 0;
  /// The chance that a steering decision overlooks each shark it should run from.
  float forgetChance = 0;

  /// `novice`, `casual` or `expert`; none for any other name.
  [[nodiscard]] static std::optional<BotSkill> Named(std::string_view name);
};
