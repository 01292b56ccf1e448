#pragma once

namespace Quellio::Lumakit::Core {

class AdsContext;

/// The advertising events; each reads the registered AdsContext.
class IAdsAnalytics {
 public:
  virtual ~IAdsAnalytics() = default;
  /// The registered AdsContext, looked up on every read; null when none is registered.
  [[nodiscard]] virtual AdsContext* Context() = 0;
  virtual void LogEvent_FullAds_Request() = 0;
  virtual void LogEvent_FullAds_RequestFailed() = 0;
  virtual void LogEvent_FullAds_RequestSuccess() = 0;
  virtual void LogEvent_FullAds_ShowReady() = 0;
  virtual void LogEvent_FullAds_ShowNotReady() = 0;
  virtual void LogEvent_FullAds_Show() = 0;
  virtual void LogEvent_FullAds_ShowFailed() = 0;
  virtual void LogEvent_FullAds_Finish() = 0;
  virtual void LogEvent_FullAds_Click() = 0;
  virtual void LogEvent_VideoAds_ShowReady() = 0;
  virtual void LogEvent_VideoAds_ShowNotReady() = 0;
  virtual void LogEvent_VideoAds_Show() = 0;
  virtual void LogEvent_VideoAds_ShowFailed() = 0;
  virtual void LogEvent_VideoAds_Finish() = 0;
  virtual void LogEvent_VideoAds_Click() = 0;
  virtual void LogEvent_Banner_Show() = 0;
  virtual void LogEvent_Banner_Click() = 0;
};

}  // namespace Quellio::Lumakit::Core
