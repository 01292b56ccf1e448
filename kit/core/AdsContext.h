/*
 * Holds the song, screen, level and type that AdsAnalytics reads when an ads event is raised,
 * together with the parameter names they are sent under. Nothing here clears a value, so each one
 * stays until it is overwritten.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace Quellio::Lumakit::Core {

/// What the ads events report about the moment of an ad; filled by whoever raises them.
class AdsContext : public engine::Object {
 public:
  static constexpr std::string_view SONG_ID = "song_id";
  static constexpr std::string_view SONG_NAME = "song_name";
  static constexpr std::string_view SCREEN = "screen";
  static constexpr std::string_view LEVEL = "level";
  static constexpr std::string_view TYPE = "type";

  static constexpr std::string_view ADS_TYPE_CONTINUE = "continue";
  static constexpr std::string_view ADS_TYPE_DIAMOND = "getdiamond";
  static constexpr std::string_view ADS_TYPE_X2DIAMOND = "x2diamond";
  static constexpr std::string_view ADS_TYPE_UNLOCKSONG = "unlocksong";

  std::optional<std::string> SongId;
  std::optional<std::string> SongName;
  std::optional<std::string> Screen;
  // Unlike the optional texts, this has no empty state, so a level that was not set is sent as 0.
  int32_t Level = 0;
  std::optional<std::string> Type;
};

}  // namespace Quellio::Lumakit::Core
