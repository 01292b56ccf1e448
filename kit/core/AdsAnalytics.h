/*
 * Turns advertising callbacks into named analytics events. Each LogEvent method pairs a fixed
 * event name with an AdsType and passes both to LogAdsEvent, which fills the shared param_ from
 * the current AdsContext and fans the event out to the backends. The type alone decides which
 * parameters go along, so a new event needs only a name and the right type.
 */
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/Object.h"
#include "kit/core/AnalyticsParameters.h"
#include "kit/core/IAdsAnalytics.h"

namespace Quellio::Lumakit::Core {

/// Builds the advertising events from the AdsContext and hands them to every analytics backend.
class AdsAnalytics : public engine::Object, public IAdsAnalytics {
 public:
  /// Which parameters an ads event carries.
  enum class AdsType : int32_t { FullScreen = 0, Video = 1, Banner = 2 };

  // These texts are what the backends receive, so changing one starts a different event in the
  // collected data.
  static constexpr std::string_view EVENT_FULLADS_REQUEST = "fullads_request";
  static constexpr std::string_view EVENT_FULLADS_REQUEST_FAILED = "fullads_request_failed";
  static constexpr std::string_view EVENT_FULLADS_REQUEST_SUCCESS = "fullads_request_success";
  static constexpr std::string_view EVENT_FULLADS_SHOW_READY = "fullads_show_ready";
  static constexpr std::string_view EVENT_FULLADS_SHOW_NOTREADY = "fullads_show_notready";
  static constexpr std::string_view EVENT_FULLADS_SHOW = "fullads_show";
  static constexpr std::string_view EVENT_FULLADS_SHOW_FAILED = "fullads_show_failed";
  static constexpr std::string_view EVENT_FULLADS_FINISH = "fullads_finish";
  static constexpr std::string_view EVENT_FULLADS_CLICK = "fullads_click";
  static constexpr std::string_view EVENT_VIDEOADS_SHOW_READY = "videoads_show_ready";
  static constexpr std::string_view EVENT_VIDEOADS_SHOW_NOTREADY = "videoads_show_notready";
  static constexpr std::string_view EVENT_VIDEOADS_SHOW = "videoads_show";
  static constexpr std::string_view EVENT_VIDEOADS_SHOW_FAILED = "videoads_show_failed";
  static constexpr std::string_view EVENT_VIDEOADS_FINISH = "videoads_finish";
  static constexpr std::string_view EVENT_VIDEOADS_CLICK = "videoads_click";
  // The banner texts begin with "bannerads_", unlike their constants' names.
  static constexpr std::string_view EVENT_BANNER_SHOW = "bannerads_show";
  static constexpr std::string_view EVENT_BANNER_CLICK = "bannerads_click";

  // Reserves room in param_ and builds the empty fallback context up front, so the first event
  // does not pay for either during play.
  AdsAnalytics();

  // Looked up in the service registry on every call, so a context registered later is picked up by
  // the next event. May return null; LogAdsEvent then sends empty values instead.
  [[nodiscard]] AdsContext* Context() override;

  // Full-screen events carry four parameters: song id, song name, screen and level.
  void LogEvent_FullAds_Request() override { LogAdsEvent(EVENT_FULLADS_REQUEST, AdsType::FullScreen); }
  void LogEvent_FullAds_RequestFailed() override {
    LogAdsEvent(EVENT_FULLADS_REQUEST_FAILED, AdsType::FullScreen);
  }
  void LogEvent_FullAds_RequestSuccess() override {
    LogAdsEvent(EVENT_FULLADS_REQUEST_SUCCESS, AdsType::FullScreen);
  }
  void LogEvent_FullAds_ShowReady() override { LogAdsEvent(EVENT_FULLADS_SHOW_READY, AdsType::FullScreen); }
  void LogEvent_FullAds_ShowNotReady() override {
    LogAdsEvent(EVENT_FULLADS_SHOW_NOTREADY, AdsType::FullScreen);
  }
  void LogEvent_FullAds_Show() override { LogAdsEvent(EVENT_FULLADS_SHOW, AdsType::FullScreen); }
  void LogEvent_FullAds_ShowFailed() override { LogAdsEvent(EVENT_FULLADS_SHOW_FAILED, AdsType::FullScreen); }
  void LogEvent_FullAds_Finish() override { LogAdsEvent(EVENT_FULLADS_FINISH, AdsType::FullScreen); }
  void LogEvent_FullAds_Click() override { LogAdsEvent(EVENT_FULLADS_CLICK, AdsType::FullScreen); }
  // Video events carry the same four parameters as full-screen ones plus the context's type, five
  // in all.
  void LogEvent_VideoAds_ShowReady() override { LogAdsEvent(EVENT_VIDEOADS_SHOW_READY, AdsType::Video); }
  void LogEvent_VideoAds_ShowNotReady() override {
    LogAdsEvent(EVENT_VIDEOADS_SHOW_NOTREADY, AdsType::Video);
  }
  void LogEvent_VideoAds_Show() override { LogAdsEvent(EVENT_VIDEOADS_SHOW, AdsType::Video); }
  void LogEvent_VideoAds_ShowFailed() override { LogAdsEvent(EVENT_VIDEOADS_SHOW_FAILED, AdsType::Video); }
  void LogEvent_VideoAds_Finish() override { LogAdsEvent(EVENT_VIDEOADS_FINISH, AdsType::Video); }
  void LogEvent_VideoAds_Click() override { LogAdsEvent(EVENT_VIDEOADS_CLICK, AdsType::Video); }
  // Banner events match neither parameter branch, so they go out with an empty parameter set.
  void LogEvent_Banner_Show() override { LogAdsEvent(EVENT_BANNER_SHOW, AdsType::Banner); }
  void LogEvent_Banner_Click() override { LogAdsEvent(EVENT_BANNER_CLICK, AdsType::Banner); }

 private:
  // Returns before touching the context or param_ when no analytics is available; such an event is
  // dropped, not queued. Otherwise it clears param_ first, so a banner event sent after a video
  // one does not inherit its values.
  void LogAdsEvent(std::string_view eventName, AdsType type);

  // Holds one event at a time: its contents last only until the next LogAdsEvent call clears them.
  AnalyticsParameters param_;  // refilled for every event, so its storage is reused
};

}  // namespace Quellio::Lumakit::Core
