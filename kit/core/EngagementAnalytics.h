#pragma once
#include <initializer_list>
#include <string_view>

#include "engine/core/Object.h"
#include "kit/core/AnalyticsParameters.h"
#include "kit/core/IEngagementAnalytics.h"

namespace Quellio::Lumakit::Core {

/// Builds the song and play events from the EngagementContext: the common song parameters
/// first, then each event's own, and hands them to every analytics backend.
class EngagementAnalytics : public engine::Object, public IEngagementAnalytics {
 public:
  static constexpr std::string_view EVENT_SONG_START = "song_start";
  static constexpr std::string_view EVENT_SONG_END = "song_end";
  static constexpr std::string_view EVENT_SONG_RESULT = "song_result";
  static constexpr std::string_view EVENT_SONG_FAILED = "song_fail";
  static constexpr std::string_view EVENT_SONG_REVIVE = "song_revive";
  static constexpr std::string_view EVENT_SONG_SUGGEST_SHOW = "song_suggest_show";
  static constexpr std::string_view EVENT_SONG_SUGGEST_CLICK = "song_suggest_click";
  static constexpr std::string_view EVENT_SONG_PREVIEW = "song_preview";
  static constexpr std::string_view EVENT_SONG_PREVIEW_CLICK = "song_preview_click";
  static constexpr std::string_view EVENT_SONG_IMPRESSION = "song_impression";
  static constexpr std::string_view EVENT_SONG_CLICK = "song_click";
  static constexpr std::string_view EVENT_SONG_AP = "song_ap";
  static constexpr std::string_view EVENT_SONG_IMPRESSION_CONTINUE = "continue_impression";
  static constexpr std::string_view EVENT_SONG_UNLOCK = "song_unlock";

  EngagementAnalytics() { param_.Reserve(20); }  // the most a song event carries

  [[nodiscard]] EngagementContext* Context() override;

  void LogEventSongEnd() override;
  void LogEventSongStart() override;
  void LogEventSongResult() override;
  void LogEventSongFailed() override;
  void LogEventSongRevive() override;
  void LogEventSongSuggestClick() override;
  void LogEventSongSuggestShow() override;
  void LogEventSongPreview() override;
  void LogEventSongPreviewClick() override;
  void LogEventSongImpression() override;
  void LogEventSongClick() override;
  void LogEventSongAp() override;
  void LogEventContinueImpression() override;
  void LogEventUnlockSong() override;

 protected:
  /// Hands the event to every registered backend.
  virtual void LogEvent(std::string_view eventName, const AnalyticsParameters& paramaters);

 private:
  /// The common parameters, then `further` (parameter keys) read from the context.
  void LogSongEvent(std::string_view eventName, std::initializer_list<std::string_view> further);

  AnalyticsParameters param_;  // refilled for every event, so its storage is reused
};

}  // namespace Quellio::Lumakit::Core
