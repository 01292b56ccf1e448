#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "kit/cloud/CloudAppService.h"
#include "kit/core/IAnalytics.h"
#include "sdk/cloud/CloudAnalytics.h"

namespace Quellio::Lumakit::Core {

/// The cloud analytics backend. Once enabled it sends every event to the cloud SDK with the
/// device's network state appended, names sanitised, and counts the application's sessions in
/// the stored preference "quellio_open_session". Events before it is enabled are dropped.
class CloudAnalyticsService : public CloudAppService, public IAnalytics {
 public:
  static constexpr std::string_view OPEN_SESSION_KEY = "quellio_open_session";
  static constexpr std::string_view PARAM_INTERNET_STATUS = "NetworkReachability";
  static constexpr std::string_view EVENT_INITIALIZE = "cloud_analytics_initialize";

  [[nodiscard]] bool Enable() const override { return m_isEnable; }
  void Enable(bool value) override;

  void LogEvent(std::string_view eventName) override;
  void LogEvent(std::string_view eventName, const AnalyticsParameters* para) override;
  virtual void LogEvent(std::string_view eventName, std::vector<sdk::cloud::Parameter> para);

  /// Spaces and hyphens become underscores; nothing else changes.
  [[nodiscard]] static std::string ValidateCloudName(std::string_view inputStr);

 private:
  static void CountSession();
  /// The parameter slot `index` of the event being sent, made on first use.
  sdk::cloud::Parameter& Slot(size_t index);
  /// Sends the first `count` slots with the network state appended.
  void Send(std::string_view eventName, size_t count);

  static constexpr size_t kWarmSlots = 24;

  bool m_isEnable = false;
  // Reused from event to event, so sending one allocates nothing once they have grown.
  std::string m_name;
  std::vector<sdk::cloud::Parameter> m_parameters;
};

}  // namespace Quellio::Lumakit::Core
