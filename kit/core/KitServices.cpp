#include "kit/core/KitServices.h"

#include <vector>

#include "engine/platform/Application.h"
#include "kit/attribution/AttributionAndroidService.h"
#include "kit/attribution/AttributionIosService.h"
#include "kit/attribution/AttributionMacService.h"
#include "kit/attribution/AttributionWindowsService.h"
#include "kit/cloud/CloudAnalyticsService.h"
#include "kit/cloud/PlayServicesChecker.h"
#include "kit/core/AdsAnalytics.h"
#include "kit/core/AdsContext.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/ConfigurationService.h"
#include "kit/core/Development.h"
#include "kit/core/DoOnMainThread.h"
#include "kit/core/EngagementAnalytics.h"
#include "kit/core/EngagementContext.h"
#include "kit/core/IAPAnalytics.h"
#include "kit/core/IAPContext.h"
#include "kit/mediation/MediationBanner.h"
#include "kit/mediation/MediationInterstitial.h"
#include "kit/mediation/MediationRewardedVideo.h"
#include "kit/mediation/MediationService.h"

namespace Quellio::Lumakit::Core {

namespace {

constexpr std::string_view kCloud = "QuellioCloud";
constexpr std::string_view kAttributions = "QuellioAttributions";
constexpr std::string_view kMediation = "QuellioMediation";
constexpr StartupServiceAttribute kStartup;

constexpr int32_t Platform(engine::RuntimePlatform platform) { return static_cast<int32_t>(platform); }
constexpr int32_t kOSXEditor = Platform(engine::RuntimePlatform::OSXEditor);
constexpr int32_t kWindowsEditor = Platform(engine::RuntimePlatform::WindowsEditor);
constexpr int32_t kIPhonePlayer = Platform(engine::RuntimePlatform::IPhonePlayer);
constexpr int32_t kAndroid = Platform(engine::RuntimePlatform::Android);

std::vector<ServiceRegistration> Declare() {
  // Discovery order, not creation order: the registry sorts by Order (stably) before creating.
  // One row per service class.
  // clang-format off
  return {
      // kit core
      DeclareService<DoOnMainThread>({.Order = -10000}),
      DeclareService<Development>({}),
      DeclareService<ConfigurationService>({}),
      DeclareService<AdsAnalytics>({}),
      DeclareService<AdsContext>({}),
      DeclareService<EngagementAnalytics>({}),
      DeclareService<EngagementContext>({}),
      DeclareService<IAPAnalytics>({}, kStartup),  // marked, but it has no start-up step
      DeclareService<IAPContext>({}),
      // cloud start-up
      DeclareService<PlayServicesChecker>({.Package = kCloud}, kStartup),
      // attribution: one variant per platform
      DeclareService<AttributionAndroidService>({.TargetPlatform = kAndroid, .Package = kAttributions, .ObjectName = "AttributionObject"}, kStartup),
      DeclareService<AttributionIosService>({.TargetPlatform = kIPhonePlayer, .Package = kAttributions, .ObjectName = "AttributionObject"}, kStartup),
      DeclareService<AttributionMacService>({.TargetPlatform = kOSXEditor, .Package = kAttributions}, kStartup),
      DeclareService<AttributionWindowsService>({.TargetPlatform = kWindowsEditor, .Package = kAttributions}, kStartup),
      // cloud analytics: created first of all (Order), started after the checker and attribution
      DeclareService<CloudAnalyticsService>({.Order = -100001, .Package = kCloud}, kStartup),
      // mediation: the ad units, then the service that starts the SDK
      DeclareService<MediationInterstitial>({}),
      DeclareService<MediationRewardedVideo>({}),
      DeclareService<MediationBanner>({}),
      DeclareService<MediationService>({.Package = kMediation}, kStartup),
      // game: declares no services.
  };
  // clang-format on
}

}  // namespace

std::span<const ServiceRegistration> KitServices() {
  static const std::vector<ServiceRegistration> table = Declare();
  return table;
}

}  // namespace Quellio::Lumakit::Core
