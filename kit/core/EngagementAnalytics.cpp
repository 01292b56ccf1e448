/*
 * Reports song events whose parameters are read from the shared EngagementContext at the moment of
 * the call. Each LogEventSong-style method only names an event and its extra keys; LogSongEvent()
 * puts four common song keys first, looks up the values through ValueOf() and hands the list to
 * LogEvent(), which fans it out to the backends. The context must therefore be filled in before
 * the call. The parameter list is a member reused from one event to the next.
 */
#include "kit/core/EngagementAnalytics.h"

#include <cassert>
#include <string>

#include "kit/core/AnalyticsFanOut.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/EngagementContext.h"

namespace Quellio::Lumakit::Core {

namespace {

// Parameter keys and the context properties they report.
constexpr std::string_view kSongId = "song_id";
// Each of these texts is both the name sent to the backends and the lookup key in ValueOf(), so a
// new key needs a branch there as well.
constexpr std::string_view kSongName = "song_name";
constexpr std::string_view kSongType = "type_song";
constexpr std::string_view kLevel = "level";
constexpr std::string_view kItemSource = "item_source";
constexpr std::string_view kUnlock = "unlock";
constexpr std::string_view kContentId = "content_id";
constexpr std::string_view kPlayType = "play_type";
constexpr std::string_view kProgress = "progress";
constexpr std::string_view kScore = "score";
constexpr std::string_view kPlayTime = "playtime";
constexpr std::string_view kNoteMidi = "note_midi";
constexpr std::string_view kPlayTimeMidi = "playtime_midi";
constexpr std::string_view kCurrency = "currency";
constexpr std::string_view kCurrencyType = "type_currency";
constexpr std::string_view kChallenge = "challenge";
constexpr std::string_view kObstacle = "obstacle";
constexpr std::string_view kAbleToContinue = "ableToContinue";
constexpr std::string_view kResponseTime = "response_time";
constexpr std::string_view kNumAccumulate = "num_accumulate";

// Maps a key to its context property by comparing text. Optional texts go through TextValue(),
// which keeps an absent one as a missing value instead of dropping the key.
AnalyticsValue ValueOf(const EngagementContext& c, std::string_view key) {
  if (key == kSongId) return TextValue(c.SongId);
  if (key == kSongName) return TextValue(c.SongName);
  if (key == kSongType) return TextValue(c.SongType);
  // Properties returned without a wrapper convert directly, so the field's declared type decides
  // which AnalyticsValue alternative is sent.
  if (key == kLevel) return c.Level;
  if (key == kItemSource) return TextValue(c.ItemSource);
  if (key == kUnlock) return TextValue(c.Unlock);
  if (key == kContentId) return TextListValue(c.ContentIDs);
  if (key == kPlayType) return TextValue(c.PlayType);
  if (key == kProgress) return c.Progress;
  if (key == kScore) return c.Score;
  if (key == kPlayTime) return c.PlayTime;
  if (key == kNoteMidi) return c.NoteMidi;
  if (key == kPlayTimeMidi) return c.PlayTimeMidi;
  if (key == kCurrency) return c.Currency;
  if (key == kCurrencyType) return TextValue(c.CurrencyType);
  if (key == kChallenge) return TextValue(c.Challenge);
  if (key == kObstacle) return TextValue(c.Obstacle);
  if (key == kAbleToContinue) return TextValue(c.AbleToContinue);
  if (key == kResponseTime) return c.ResponseTime;
  if (key == kNumAccumulate) return c.NumAccumulate;
  assert(false && "EngagementAnalytics: a parameter key without a context property");
  // With asserts compiled out, an unknown key is still sent, with a missing value.
  return {};
}

}  // namespace

EngagementContext* EngagementAnalytics::Context() { return Bootstrap::GetService<EngagementContext>(); }

void EngagementAnalytics::LogSongEvent(std::string_view eventName,
                                       std::initializer_list<std::string_view> further) {
  // Stands in when no context service is registered: the event still goes out, with the values of
  // a default-constructed context.
  static const EngagementContext kEmpty;
  const EngagementContext* found = Context();
  const EngagementContext& context = found ? *found : kEmpty;
  AnalyticsParameters& param = param_;
  // Drops the previous event's entries but keeps their storage. Backends receive a pointer to this
  // same list, so one that needs the parameters after its LogEvent() returns must copy them.
  param.Clear();
  for (std::string_view key : {kSongId, kSongName, kSongType, kLevel})
    param.Add(std::string(key), ValueOf(context, key));
  // `further` must not repeat a common key or list one twice: Add() asserts on it and otherwise
  // keeps the first value. Its order is the order of the parameters in the event.
  for (std::string_view key : further) param.Add(std::string(key), ValueOf(context, key));
  LogEvent(eventName, param);
}

void EngagementAnalytics::LogEvent(std::string_view eventName, const AnalyticsParameters& paramaters) {
  FanOut(eventName, paramaters);
}

void EngagementAnalytics::LogEventSongStart() {
  // Sends eight parameters: song_id, song_name, type_song and level, then the four listed here in
  // this order.
  LogSongEvent(EVENT_SONG_START, {kItemSource, kUnlock, kContentId, kPlayType});
}
void EngagementAnalytics::LogEventSongEnd() {
  // The same as song_start without item_source, so seven parameters.
  LogSongEvent(EVENT_SONG_END, {kUnlock, kContentId, kPlayType});
}
void EngagementAnalytics::LogEventSongResult() {
  // Ten further keys, so fourteen parameters with the common four.
  LogSongEvent(EVENT_SONG_RESULT, {kUnlock, kProgress, kScore, kPlayTime, kNoteMidi, kPlayTimeMidi, kCurrency,
                                   kCurrencyType, kContentId, kPlayType});
}
void EngagementAnalytics::LogEventSongFailed() {
  // The song_result keys plus challenge, obstacle and ableToContinue, placed before content_id:
  // seventeen parameters in all.
  LogSongEvent(EVENT_SONG_FAILED,
               {kUnlock, kProgress, kScore, kPlayTime, kNoteMidi, kPlayTimeMidi, kCurrency, kCurrencyType,
                kChallenge, kObstacle, kAbleToContinue, kContentId, kPlayType});
}
// The shortest event, with five parameters.
void EngagementAnalytics::LogEventSongRevive() { LogSongEvent(EVENT_SONG_REVIVE, {kUnlock}); }
void EngagementAnalytics::LogEventSongSuggestShow() {
  LogSongEvent(EVENT_SONG_SUGGEST_SHOW, {kItemSource, kUnlock});
}
void EngagementAnalytics::LogEventSongSuggestClick() {
  LogSongEvent(EVENT_SONG_SUGGEST_CLICK, {kItemSource, kUnlock});
}
void EngagementAnalytics::LogEventSongPreview() { LogSongEvent(EVENT_SONG_PREVIEW, {kItemSource, kUnlock}); }
void EngagementAnalytics::LogEventSongPreviewClick() {
  LogSongEvent(EVENT_SONG_PREVIEW_CLICK, {kItemSource, kUnlock});
}
// song_impression and song_unlock are the two events that report unlock before item_source.
void EngagementAnalytics::LogEventSongImpression() {
  LogSongEvent(EVENT_SONG_IMPRESSION, {kUnlock, kItemSource});
}
void EngagementAnalytics::LogEventSongClick() { LogSongEvent(EVENT_SONG_CLICK, {kItemSource, kUnlock}); }
void EngagementAnalytics::LogEventSongAp() {
  // The only event here that reports response_time.
  LogSongEvent(EVENT_SONG_AP, {kItemSource, kUnlock, kResponseTime});
}
void EngagementAnalytics::LogEventContinueImpression() {
  LogSongEvent(EVENT_SONG_IMPRESSION_CONTINUE, {kItemSource, kUnlock});
}
void EngagementAnalytics::LogEventUnlockSong() {
  // The only event here that reports num_accumulate.
  LogSongEvent(EVENT_SONG_UNLOCK, {kUnlock, kItemSource, kNumAccumulate});
}

}  // namespace Quellio::Lumakit::Core
