#include "game/autoplay/BotSkill.h"

std::optional<BotSkill> BotSkill::Named(std::string_view name) {
  // Tuned against sweeps of seeded matches so the three land apart in the place distribution.
  if (name == "expert") return BotSkill{};
  if (name == "casual") return BotSkill{0.6f, 0.35f, 7, 0.35f, 0.2f};
  if (name == "novice") return BotSkill{0.9f, 0.5f, 5, 0.7f, 0.4f};
  return std::nullopt;
}
