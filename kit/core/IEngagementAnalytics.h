/*
 * An abstract interface whose log methods take no arguments: the caller fills the object returned
 * by Context() first, then calls the method for the event.
 */
#pragma once

namespace Quellio::Lumakit::Core {

// A forward declaration is enough for the pointer below; code that sets fields includes
// EngagementContext.h itself.
class EngagementContext;

/// The song and play events; each reads the registered EngagementContext.
class IEngagementAnalytics {
 public:
  virtual ~IEngagementAnalytics() = default;
  [[nodiscard]] virtual EngagementContext* Context() = 0;
  virtual void LogEventSongEnd() = 0;
  virtual void LogEventSongStart() = 0;
  virtual void LogEventSongResult() = 0;
  virtual void LogEventSongFailed() = 0;
  virtual void LogEventSongRevive() = 0;
  virtual void LogEventSongSuggestClick() = 0;
  virtual void LogEventSongSuggestShow() = 0;
  virtual void LogEventSongPreview() = 0;
  virtual void LogEventSongPreviewClick() = 0;
  virtual void LogEventSongImpression() = 0;
  virtual void LogEventSongClick() = 0;
  virtual void LogEventSongAp() = 0;
  virtual void LogEventContinueImpression() = 0;
  virtual void LogEventUnlockSong() = 0;
};

}  // namespace Quellio::Lumakit::Core
