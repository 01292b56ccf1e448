/*
 * Plain storage that the caller fills before raising an event; nothing here clears a field, so a
 * value stays until it is overwritten.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace Quellio::Lumakit::Core {

/// What the song and play events report; filled by whoever raises them.
class EngagementContext : public engine::Object {
 public:
  std::optional<std::string> SongId;
  std::optional<std::string> SongName;
  std::optional<std::string> SongType;
  // Numbers start at 0, so an unset one reads the same as a real zero; the optional texts can tell
  // unset from empty.
  int32_t Level = 0;
  std::optional<std::string> ItemSource;
  std::optional<std::string> Unlock;
  std::optional<std::vector<std::string>> ContentIDs;
  std::optional<std::string> PlayType;
  int32_t Progress = 0;
  int32_t Score = 0;
  int32_t PlayTime = 0;
  int32_t NoteMidi = 0;
  int32_t PlayTimeMidi = 0;
  int32_t Currency = 0;
  std::optional<std::string> CurrencyType;
  std::optional<std::string> Challenge;
  std::optional<std::string> Obstacle;
  std::optional<std::string> AbleToContinue;
  int32_t NumAccumulate = 0;
  int32_t ResponseTime = 0;
};

}  // namespace Quellio::Lumakit::Core
