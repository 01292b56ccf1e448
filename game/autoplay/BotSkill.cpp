#include "game/autoplay/BotSkill.h"

std::optional<BotSkill> BotSkill::Named(std::string_view name) {
  // Tuned against sweeps of seeded matches so the three land apart in the place distribution.
  if (name == "expert") return BotSkill{};
  if (name == "casual") return BotSkill{0.6f, 0.3f, 8, 0.3f, 0.1f};
  if (name == "novice") return BotSkill{0.8f, 0.4f, 7, 0.5f, 0.2f};
  return std::nullopt;
}
