#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "game/autoplay/BotSkill.h"
#include "game/shell/BroadcastCallBack.h"

class BaseWindow;
namespace engine {
class Button;
}

/// A bot that plays the game through its real interface: it presses the screens' buttons by
/// sending pointer presses to the event system (main screen play, HUD play, revive, home, the
/// result screen's home) and steers the on-screen joystick towards fish and away from sharks
/// that out-point it. It decides from what a player sees (positions and points); a skill below
/// `expert` adds aiming errors and overlooked threats drawn from the bot's own random stream,
/// never the world's, so a seeded run stays reproducible and the world draws the same fish and
/// sharks whatever the skill.
class AutoPlayer : public engine::Component {
 public:
  /// How one finished match went, read when the result screen opens.
  struct MatchResult {
    bool won = false;
    bool topThree = false;
    int revives = 0;
    int place = 0;
    int points = 0;
    int level = 0;
    int kills = 0;
    double aiMeanPoints = 0;
    double aiMeanLevel = 0;
    int aiKills = 0;  // times an AI shark ate the player
  };

  /// Only watches: presses nothing and steers nothing, but keeps its results, prints its
  /// summaries and ends the run as it would. For a replay, whose input holds the bot's own.
  bool observeOnly = false;
  /// Matches to play; the bot asks the engine to quit after the last one. 0: play on.
  int maxMatches = 1;
  /// Seconds (unscaled) the bot waits before pressing a button it has just seen, like a player.
  float reactionSeconds = 0.4f;
  /// Seconds (unscaled) the bot looks at the result screen before it goes on.
  float resultSeconds = 2.5f;
  /// Seconds of match between two steering decisions: a player re-aims a few times a second.
  float steerSeconds = 0.2f;
  /// Units within which the bot goes for a shark it out-points, and runs from one that
  /// out-points it.
  float chaseRange = 6;
  float dangerRange = 9;
  /// The largest aiming error in radians either way, and the chance that a steering decision
  /// overlooks each shark it should run from (see BotSkill).
  float aimNoise = 0;
  float forgetChance = 0;

  /// Takes the reaction, steering, fleeing, aiming and forgetting of `skill`.
  void ApplySkill(const BotSkill& skill);

  /// Headless, the bot gives up after this many failed tries in a row to fetch and load the
  /// song (with the retry delays, some seconds): the run then ends instead of going on for ever.
  int maxSongFailures = 4;

  [[nodiscard]] const std::vector<MatchResult>& results() const noexcept { return results_; }
  /// The run ended because the song could not be had.
  [[nodiscard]] bool gaveUp() const noexcept { return gaveUp_; }
  /// The steering decision for the current world, [-1, 1] on each axis; below `expert` it may
  /// overlook threats and carry an aiming error.
  [[nodiscard]] engine::Vector2 SteeringDirection() const;

 protected:
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  /// Presses `button` (down this frame, up the next) once it has been visible for the reaction
  /// time; returns true when a press was sent.
  bool Press(engine::Button* button);
  void Steer();
  void OnContinue(const MsgArgs& objs);
  void OnResultScreen();
  /// The match's summary line and the final ranking as the result screen words its rows.
  void PrintResult(const MatchResult& r) const;
  [[nodiscard]] static bool IsOpen(const char* window);

  std::vector<MatchResult> results_;
  bool gaveUp_ = false;
  engine::Weak<engine::Button> waitingFor_;
  double seenAt_ = 0;
  bool releasePending_ = false;
  engine::Vector2 releaseAt_;
  bool resultTaken_ = false;
  int revivesThisMatch_ = 0;
  int deathsThisMatch_ = 0;
  bool wasLose_ = false;
  float nextSteerAt_ = 0;
  double resultShownAt_ = 0;
  engine::Vector2 steer_;
};
