// The registry on the real loop: which services it creates, in which order, how it starts them
// and how the rest of the game finds them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "kit/attribution/AttributionAndroidService.h"
#include "kit/attribution/AttributionIosService.h"
#include "kit/attribution/AttributionMacService.h"
#include "kit/attribution/AttributionWindowsService.h"
#include "kit/cloud/CloudAnalyticsService.h"
#include "kit/cloud/PlayServicesChecker.h"
#include "kit/core/AdsAnalytics.h"
#include "kit/core/ConfigurationService.h"
#include "kit/core/Development.h"
#include "kit/core/DoOnMainThread.h"
#include "kit/core/EngagementAnalytics.h"
#include "kit/core/IAPAnalytics.h"
#include "kit/core/IStartup.h"
#include "kit/core/ServiceObserver.h"
#include "kit/core/TypeNames.h"
#include "kit/support/KitHarness.h"

namespace kit_test {

namespace {

using engine::LogLevel;
using engine::RuntimePlatform;

// Shared by the start-up classes below, which the registry creates itself and so cannot be handed
// a recorder. It lives for the whole process, so a test has to clear it before use.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Test services: each notes its start-up in the journal.
class FirstStartup : public engine::Object, public Core::IStartup {
 public:
  void Startup() override { Journal().push_back("first"); }
};
// A component, unlike the other start-up classes, so the start-up pass meets both kinds of
// service. It writes to the journal before throwing, which proves it was called and did not merely
// go missing.
class ThrowingStartup : public engine::Component, public Core::IStartup {
 public:
  void Startup() override {
    Journal().push_back("throwing");
    throw std::runtime_error("the store is not reachable");
  }
};
class LastStartup : public engine::Object, public Core::IStartup {
 public:
  void Startup() override { Journal().push_back("last"); }
};
// Its entry can appear in the journal only if a service of a switched-off package was created and
// started after all.
class SwitchedOffStartup : public engine::Object, public Core::IStartup {
 public:
  void Startup() override { Journal().push_back("switched off"); }
};
// Is given the start-up attribute in the rows but does not implement IStartup, so there is nothing
// to call on it.
class MarkedWithoutStartup : public engine::Object {};

// Notes the class of each service it hears about. It throws for the one service set in failOn,
// before noting it, so a refused service is absent from seen.
class ServiceWatcher : public Core::IServiceObserver {
 public:
  void OnServiceUpdate(engine::Object* service) override {
    if (service == failOn)
      throw std::runtime_error("watcher cannot take " + engine::ShortTypeName(typeid(*service)));
    seen.push_back(engine::ShortTypeName(typeid(*service)));
  }
  // Compared by address; while it is null no service is refused.
  engine::Object* failOn = nullptr;
  std::vector<std::string> seen;
};

// The component form of the watcher: it contains no subscribe call, so whatever it hears comes
// through its ServiceObserver base.
class WatcherComponent : public Core::ServiceObserver {
 public:
  void OnServiceUpdate(engine::Object* service) override {
    ++updates;
    seen.push_back(engine::ShortTypeName(typeid(*service)));
  }
  std::vector<std::string> seen;
  // Static so that the count can still be read once the component has been destroyed, when its
  // seen list is gone.
  static inline int updates = 0;
};

// Has no row in the service table, so the registry can find it only by looking at the components
// on its own objects.
class RegistryChild : public engine::Component {};

}  // namespace

// ---- what is created, and in which order

TEST(BootstrapOrderTest, OrderSortsStablyAndKeepsDiscoveryOrderForEqualKeys) {
  // Enough rows that an unstable sort would show: small ranges sort by insertion, stably anyway.
  constexpr int32_t kOrders[] = {0, 5, -1, -100001, -10000};
  std::vector<Core::ServiceRegistration> rows;
  for (int i = 0; i < 60; ++i) {
    Core::ServiceRegistration row;
    row.shortName = std::to_string(i);
    // Since i * 7 % 5 runs 0, 2, 4, 1, 3 and repeats, neighbouring rows get different orders (0,
    // -1, -10000, 5, -100001) and each order is held by 12 of the 60 rows.
    row.inject.Order = kOrders[(i * 7) % 5];
    rows.push_back(row);
  }
  // Holds addresses of elements in rows, so rows must not grow from here on.
  std::vector<const Core::ServiceRegistration*> expected;
  // Builds the expected result without sorting: for each order from lowest to highest, the rows
  // having it are taken in their original sequence.
  for (int32_t order : {-100001, -10000, -1, 0, 5}) {
    for (const Core::ServiceRegistration& row : rows) {
      if (row.inject.Order == order) expected.push_back(&row);
    }
  }
  // Pointers are compared, so equal-looking rows cannot stand in for each other: the result must
  // refer to these very rows.
  EXPECT_EQ(Core::InjectionOrder(rows), expected);
}

// Pins the complete list for Android. Lookups return the first match and observers are replayed in
// this sequence, so a changed position can alter behaviour elsewhere.
TEST(BootstrapTest, AndroidRegistersTheKitServicesInTheirFixedOrder) {
  KitHarness kit(RuntimePlatform::Android);
  Core::Bootstrap* registry = kit.CreateRegistry();
  EXPECT_EQ(Core::Bootstrap::Instance(), registry);
  EXPECT_EQ(ServiceNames(*registry),
            (std::vector<std::string>{"CloudAnalyticsService", "DoOnMainThread", "Development",
                                      "ConfigurationService", "AdsAnalytics", "AdsContext",
                                      "EngagementAnalytics", "EngagementContext", "IAPAnalytics",
                                      "IAPContext", "PlayServicesChecker", "AttributionAndroidService",
                                      "MediationInterstitial", "MediationRewardedVideo", "MediationBanner",
                                      "MediationService"}));
}

// Runs each platform in turn and checks which attribution class was made, the name of its object,
// its status after one frame and the log.
TEST(BootstrapTest, OnlyThePlatformsOwnAttributionVariantIsCreatedAndStarted) {
  const struct {
    RuntimePlatform platform;
    const char* variant;  // null: none
    const char* objectName;
  } cases[] = {
      {RuntimePlatform::Android, "AttributionAndroidService", "AttributionObject"},
      {RuntimePlatform::IPhonePlayer, "AttributionIosService", "AttributionObject"},
      {RuntimePlatform::OSXEditor, "AttributionMacService", "AttributionMacService"},
      {RuntimePlatform::WindowsEditor, "AttributionWindowsService", "AttributionWindowsService"},
      {RuntimePlatform::LinuxPlayer, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    // A fresh harness per row gives each platform its own registry and log, so the counts below do
    // not add up across rows.
    KitHarness kit(c.platform);
    kit.WriteAttributionConfig();
    Core::Bootstrap* registry = kit.CreateRegistry();
    kit.host().step();

    // Asking for the base class returns every variant present, so a second one created by mistake
    // would show in the size.
    const std::vector<Core::AttributionService*> variants =
        registry->GetRequiredServices<Core::AttributionService>();
    // On Linux no variant is expected, and the log must not even mention attribution. The continue
    // is needed because the checks below read variants[0].
    if (!c.variant) {
      EXPECT_TRUE(variants.empty());
      EXPECT_EQ(kit.log.count("Attribution"), 0);
      continue;
    }
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(engine::ShortTypeName(typeid(*variants[0])), c.variant);
    EXPECT_EQ(variants[0]->gameObject().name, c.objectName);
    EXPECT_EQ(variants[0]->GetStatus(), Core::ServiceStatus::Available) << "started on the first frame";
    // The text is a common prefix of all four variants' inject lines, so a count of 1 covers the
    // other three too.
    EXPECT_EQ(kit.log.count("Inject Attribution"), 1) << "the others are passed over silently";
  }
}

// A package is created unless a matching entry turns it off. Names match without regard to case,
// the first match decides, and unreadable JSON leaves everything on at the cost of one error line.
TEST(BootstrapTest, PackageSwitchesDecideWhichPackagesAreCreated) {
  const struct {
    const char* title;
    const char* text;  // null: no "ServiceConfigurations" resource
    bool cloud;
    bool attribution;
    int errorLines;
  } cases[] = {
      {"missing text", nullptr, true, true, 0},
      {"not JSON", "{\"configs\": [{\"name\": \"QuellioCloud\", \"enable\": false", true, true, 1},
      {"empty object", "{}", true, true, 0},
      {"cloud off, another case", R"({"configs": [{"name": "quelliocloud", "enable": false}]})", false, true,
       0},
      {"attribution off, upper case", R"({"configs": [{"name": "QUELLIOATTRIBUTIONS", "enable": false}]})",
       true, false, 0},
      {"switch of a package not built", R"({"configs": [{"name": "quelliomediation", "enable": false}]})",
       true, true, 0},
      {"first matching entry wins",
       R"({"configs": [{"name": "QuellioCloud", "enable": true}, {"name": "quelliocloud", "enable": false}]})",
       true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    KitHarness kit(RuntimePlatform::Android);
    // With a null text no resource is written, which differs from writing an empty object, though
    // both leave the packages on.
    if (c.text) kit.WriteResource("ServiceConfigurations.json", c.text);
    Core::Bootstrap* registry = kit.CreateRegistry();

    // Two services are checked for the cloud switch, because it governs the package as a whole and
    // not one class.
    EXPECT_EQ(registry->GetRequiredService<Core::CloudAnalyticsService>() != nullptr, c.cloud);
    EXPECT_EQ(registry->GetRequiredService<Core::PlayServicesChecker>() != nullptr, c.cloud);
    EXPECT_EQ(registry->GetRequiredService<Core::AttributionAndroidService>() != nullptr, c.attribution);
    EXPECT_NE(registry->GetRequiredService<Core::Development>(), nullptr)
        << "packageless services are always made";
    int errors = 0;
    // The comparison is evaluated first and adds 1 for an error line and 0 for any other.
    for (const engine::LogLine& line : kit.log.lines()) errors += line.level == LogLevel::Error;
    EXPECT_EQ(errors, c.errorLines);
    if (c.errorLines > 0) {
      EXPECT_EQ(kit.log.count("ServiceConfigurations is not valid JSON"), 1);
    }
  }
}

TEST(BootstrapTest, ComponentServicesGetTheirOwnSurvivingObjectsAndAnInjectLine) {
  KitHarness kit(RuntimePlatform::Android);
  Core::Bootstrap* registry = kit.CreateRegistry();

  std::vector<std::string> injectLines;
  for (const engine::LogLine& line : kit.log.lines()) {
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and ignores lines with "Inject " further in.
    if (line.text.rfind("Inject ", 0) == 0) {
      EXPECT_EQ(line.level, LogLevel::Info);
      injectLines.push_back(line.text);
    }
  }
  // Eight lines for the sixteen services Android registers: those that are no components, such as
  // Development and AdsContext, get no object and no line.
  EXPECT_EQ(injectLines,
            (std::vector<std::string>{"Inject CloudAnalyticsService", "Inject DoOnMainThread",
                                      "Inject PlayServicesChecker", "Inject AttributionAndroidService",
                                      "Inject MediationInterstitial", "Inject MediationRewardedVideo",
                                      "Inject MediationBanner", "Inject MediationService"}));

  // The object's name is normally the class name, but the Android attribution service sits on one
  // called AttributionObject.
  const struct {
    engine::Component* service;
    const char* objectName;
  } components[] = {
      {registry->GetRequiredService<Core::CloudAnalyticsService>(), "CloudAnalyticsService"},
      {registry->GetRequiredService<Core::DoOnMainThread>(), "DoOnMainThread"},
      {registry->GetRequiredService<Core::PlayServicesChecker>(), "PlayServicesChecker"},
      {registry->GetRequiredService<Core::AttributionAndroidService>(), "AttributionObject"},
  };
  for (const auto& c : components) {
    ASSERT_NE(c.service, nullptr) << c.objectName;
    EXPECT_EQ(c.service->gameObject().name, c.objectName);
    // No parent means the object stands at the root of the scene, so it does not depend on the
    // lifetime of the registry's object.
    EXPECT_EQ(c.service->gameObject().transform().parent(), nullptr);
    EXPECT_TRUE(c.service->gameObject().keepOnLoad()) << c.objectName;
    EXPECT_EQ(c.service->gameObject().components().size(), 2u) << "a Transform and the service alone";
  }
  EXPECT_TRUE(registry->gameObject().keepOnLoad());
}

TEST(BootstrapTest, WiredObjectsSurviveSceneLoadsWithTheRegistry) {
  KitHarness kit;
  engine::GameObject* wired = kit.host().scene().createGameObject("EventSystem");
  engine::GameObject* other = kit.host().scene().createGameObject("Level");
  engine::GameObject* host = kit.host().scene().createGameObject("Bootstrap");
  host->setActive(false);  // so that the wiring is in place before its creation hook, as a template does
  auto* registry = host->addComponent<Core::Bootstrap>();
  // The list is read when the creation hook runs, so an object added after activation would come
  // too late for it.
  registry->dontDestroyObjects.push_back(wired);
  // Activation runs the creation hook, which marks the wired object and the registry's own. The
  // "Level" object was never listed and serves as the counter-example.
  host->setActive(true);

  EXPECT_TRUE(wired->keepOnLoad());
  EXPECT_FALSE(other->keepOnLoad());
  EXPECT_TRUE(host->keepOnLoad());
}

// Counts services and inject lines before the second registry appears, then checks that it neither
// took over Instance() nor created anything.
TEST(BootstrapTest, ALaterRegistryRemovesItselfAndLeavesTheFirstAlone) {
  KitHarness kit;
  Core::Bootstrap* first = kit.CreateRegistry();
  const size_t services = first->services().size();
  const int injected = kit.log.count("Inject ");

  // Held weakly because the object is about to be destroyed: the handle then tests false, where a
  // plain pointer would dangle.
  engine::Weak<Core::Bootstrap> second = kit.CreateRegistry("Bootstrap (2)");
  kit.host().step();

  EXPECT_FALSE(second) << "its object is destroyed by the end of the frame";
  EXPECT_EQ(Core::Bootstrap::Instance(), first);
  EXPECT_EQ(kit.log.count("Inject "), injected);
  // Not an equality, because the frame just run also lets the first registry add components of its
  // own.
  EXPECT_GE(first->services().size(), services);
  EXPECT_EQ(first->GetRequiredServices<Core::CloudAnalyticsService>().size(), 1u);
}

TEST(BootstrapTest, TheFirstFrameAddsTheRegistrysOwnActiveComponents) {
  KitHarness kit;
  engine::GameObject* host = kit.host().scene().createGameObject("Bootstrap");
  // Both children hang under the registry's object and carry the same component, so being active
  // is the only difference between them.
  engine::GameObject* active = kit.host().scene().createGameObject("Active", &host->transform());
  engine::GameObject* inactive = kit.host().scene().createGameObject("Inactive", &host->transform());
  inactive->setActive(false);
  auto* activeChild = active->addComponent<RegistryChild>();
  inactive->addComponent<RegistryChild>();
  auto* registry = host->addComponent<Core::Bootstrap>();

  // The registry already exists at this point, yet its children are not registered until a frame
  // has run.
  EXPECT_EQ(Core::Bootstrap::GetService<RegistryChild>(), nullptr) << "not before the first frame";
  kit.host().step();
  // The registry finds itself too, being an active component on its own object.
  EXPECT_EQ(Core::Bootstrap::GetService<Core::Bootstrap>(), registry);
  EXPECT_EQ(Core::Bootstrap::GetService<RegistryChild>(), activeChild);
  EXPECT_EQ(registry->GetRequiredServices<RegistryChild>().size(), 1u) << "inactive descendants are left out";
}

// ---- start-ups

TEST(BootstrapTest, StartUpsRunOnTheFirstFrameInDiscoveryOrderAndAFailureStopsOnlyItself) {
  KitHarness kit;
  // Other tests in the same process may have left entries behind.
  Journal().clear();
  kit.WriteResource("ServiceConfigurations.json", R"({"configs": [{"name": "Off", "enable": false}]})");
  // By Order, LastStartup (-10) would be created first and FirstStartup (10) last. The start-ups
  // are expected in the sequence of these rows instead, so the two orders cannot be confused.
  TableBootstrap::rows = {
      Core::DeclareService<Core::Development>({}),
      Core::DeclareService<FirstStartup>({.Order = 10}, Core::StartupServiceAttribute{}),
      Core::DeclareService<ThrowingStartup>({}, Core::StartupServiceAttribute{}),
      Core::DeclareService<SwitchedOffStartup>({.Package = "Off"}, Core::StartupServiceAttribute{}),
      Core::DeclareService<MarkedWithoutStartup>({}, Core::StartupServiceAttribute{}),
      Core::DeclareService<LastStartup>({.Order = -10}, Core::StartupServiceAttribute{}),
  };
  kit.CreateRegistry<TableBootstrap>();
  EXPECT_TRUE(Journal().empty()) << "creation starts nothing";

  kit.host().step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"first", "throwing", "last"}))
      << "discovery order, whatever Order says about creation";
  // The error names the class in full and puts the exception's text on a second line. "last" in
  // the journal shows that the pass went on after the throw.
  EXPECT_TRUE(kit.log.has(LogLevel::Error,
                          "Failed startup service kit_test::(anonymous namespace)::ThrowingStartup\n"
                          "the store is not reachable"));
  int errors = 0;
  for (const engine::LogLine& line : kit.log.lines()) errors += line.level == LogLevel::Error;
  EXPECT_EQ(errors, 1) << "services not created, or without a start-up, are passed over silently";

  // Three more frames must leave the journal at its three entries, since the pass belongs to the
  // first frame alone.
  kit.host().step(3);
  EXPECT_EQ(Journal().size(), 3u) << "start-ups run once";
}

TEST(BootstrapTest, FullClassNamesCarryTheKitNamespace) {
  EXPECT_EQ(Core::FullTypeName(typeid(Core::CloudAnalyticsService)),
            "Quellio::Lumakit::Core::CloudAnalyticsService");
}

// ---- lookups

TEST(BootstrapTest, GetServiceFindsTheFirstRegisteredServiceOfAClassOrInterface) {
  KitHarness kit(RuntimePlatform::Android);
  EXPECT_EQ(Core::Bootstrap::GetService<Core::IDebug>(), nullptr) << "no registry yet: nothing";

  Core::Bootstrap* registry = kit.CreateRegistry();
  // The interfaces need not derive from engine::Object, so the dynamic_cast crosses over to that
  // base, and typeid then gives the real class behind the pointer. A null service becomes "none",
  // which fails the comparison without crashing.
  auto nameOf = [](auto* service) -> std::string {
    return service ? engine::ShortTypeName(typeid(*dynamic_cast<engine::Object*>(service))) : "none";
  };
  EXPECT_EQ(nameOf(Core::Bootstrap::GetService<Core::IAnalytics>()), "CloudAnalyticsService");
  // Several services implement IStartup and IStatefulService; the cloud service answers because it
  // is registered first.
  EXPECT_EQ(nameOf(Core::Bootstrap::GetService<Core::IStartup>()), "CloudAnalyticsService");
  EXPECT_EQ(nameOf(Core::Bootstrap::GetService<Core::IStatefulService>()), "CloudAnalyticsService");
  EXPECT_EQ(nameOf(Core::Bootstrap::GetService<Core::IDebug>()), "Development");
  EXPECT_EQ(nameOf(Core::Bootstrap::GetService<Core::IAdsAnalytics>()), "AdsAnalytics");
  EXPECT_EQ(nameOf(Core::Bootstrap::GetService<Core::IEngagementAnalytics>()), "EngagementAnalytics");
  EXPECT_EQ(nameOf(Core::Bootstrap::GetService<Core::IIAPAnalytics>()), "IAPAnalytics");
  EXPECT_EQ(nameOf(Core::Bootstrap::GetService<Core::IAttributionService>()), "AttributionAndroidService");
  EXPECT_EQ(nameOf(Core::Bootstrap::GetService<Core::AttributionService>()), "AttributionAndroidService");

  std::vector<std::string> backends;
  // The plural lookup returns all matches in registration order, and its first entry is the one
  // GetService gives.
  for (Core::IAnalytics* backend : registry->GetRequiredServices<Core::IAnalytics>())
    backends.push_back(nameOf(backend));
  EXPECT_EQ(backends, (std::vector<std::string>{"CloudAnalyticsService", "AttributionAndroidService"}));
}

// ---- observers

TEST(BootstrapTest, ASubscriberHearsEveryServiceFirstAndThenEachUpdate) {
  KitHarness kit;
  Core::Bootstrap* registry = kit.CreateRegistry();
  ServiceWatcher failing;
  // Development is chosen from the middle of the list, so services before and after it show that
  // the replay continued.
  failing.failOn = registry->GetRequiredService<Core::Development>();
  ServiceWatcher watcher;
  // The failing observer subscribes first, so the second one is reached only if the exception does
  // not break off the round.
  Core::Bootstrap::Subscribe(&failing);
  Core::Bootstrap::Subscribe(&watcher);

  std::vector<std::string> all = ServiceNames(*registry);
  // Subscribing replays the services already registered, in their order, before the call returns.
  EXPECT_EQ(watcher.seen, all);
  std::erase(all, "Development");
  EXPECT_EQ(failing.seen, all) << "a failure during the replay skips one service, the replay goes on";
  EXPECT_EQ(kit.log.count("watcher cannot take"), 0) << "and is not logged";

  // Drops the replay so that the lists below hold only the two updates that follow.
  watcher.seen.clear();
  failing.seen.clear();
  Core::Bootstrap::OnServiceUpdate(registry->GetRequiredService<Core::Development>());
  Core::Bootstrap::OnServiceUpdate(registry->GetRequiredService<Core::ConfigurationService>());
  EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Development", "ConfigurationService"}))
      << "the second observer is still told after the first one threw";
  EXPECT_EQ(failing.seen, (std::vector<std::string>{"ConfigurationService"}));
  // Unlike a failure during the replay, one during an update is logged, with the exception's own
  // message.
  EXPECT_TRUE(kit.log.has(LogLevel::Error, "watcher cannot take Development")) << "only the message";

  // The observers are locals registered by address, so they have to leave the registry's list
  // before they go out of scope.
  Core::Bootstrap::Unsubscribe(&failing);
  Core::Bootstrap::Unsubscribe(&watcher);
  Core::Bootstrap::OnServiceUpdate(registry->GetRequiredService<Core::Development>());
  EXPECT_EQ(watcher.seen.size(), 2u);
}

TEST(BootstrapTest, AnObserverComponentSubscribesAtCreationAndLeavesWhenDestroyed) {
  KitHarness kit;
  Core::Bootstrap* registry = kit.CreateRegistry();
  engine::GameObject* object = kit.host().scene().createGameObject("Watcher");
  // The registry must exist by now: adding the component subscribes it, and the replay has already
  // filled seen when addComponent returns.
  auto* watcher = object->addComponent<WatcherComponent>();
  EXPECT_EQ(watcher->seen, ServiceNames(*registry));

  Core::Bootstrap::OnServiceUpdate(registry->GetRequiredService<Core::Development>());
  EXPECT_EQ(watcher->seen.back(), "Development");

  // Destruction is carried out by the end of the frame, so a step is needed before the observer
  // has left. From then on watcher must not be used.
  engine::Destroy(object);
  kit.host().step();
  // Taken after the step, so only updates delivered to the destroyed observer could change the
  // number.
  const int updates = WatcherComponent::updates;
  Core::Bootstrap::OnServiceUpdate(registry->GetRequiredService<Core::Development>());
  EXPECT_EQ(WatcherComponent::updates, updates) << "a destroyed observer is no longer told";
}

TEST(BootstrapTest, StatefulServicesTellTheObserversWhenTheirStartUpEnds) {
  KitHarness kit(RuntimePlatform::Android);
  kit.WriteAttributionConfig();
  Core::Bootstrap* registry = kit.CreateRegistry();
  ServiceWatcher watcher;
  Core::Bootstrap::Subscribe(&watcher);
  // Removes the replayed services, leaving only the notices sent when a start-up ends.
  watcher.seen.clear();

  auto* cloud = registry->GetRequiredService<Core::CloudAnalyticsService>();
  // Runs the loop until the cloud service has left None, whatever the outcome, and fails if that
  // does not happen.
  ASSERT_TRUE(kit.RunUntil([&] { return cloud->GetStatus() != Core::ServiceStatus::None; }));
  // The attribution service reports before the cloud service although it is registered later:
  // notices follow the end of each start-up, not the registration order.
  EXPECT_EQ(watcher.seen, (std::vector<std::string>{"AttributionAndroidService", "CloudAnalyticsService"}));
  Core::Bootstrap::Unsubscribe(&watcher);
}

}  // namespace kit_test
