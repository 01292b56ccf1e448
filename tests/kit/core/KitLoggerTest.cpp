// The kit's logger, guarded notifications and configuration assets.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/attribution/AttributionService.h"
#include "kit/core/ConfigurationService.h"
#include "kit/core/Development.h"
#include "kit/core/GuardedEvent.h"
#include "kit/support/KitHarness.h"

namespace kit_test {

namespace {
using engine::LogLevel;

// Checks how the kit's logger, guarded events and configuration lookup report trouble through the
// engine log. Development maps kit log types to engine levels and is gated by the static
// isActiveLog; InvokeGuarded catches a subscriber's exception and hands it to the logger service
// in the registry; ConfigurationService loads an asset or logs an error. A test that expects a
// service or a reported failure therefore calls CreateRegistry first. NoConfiguration is a mere
// type argument for a class that has no configuration.
struct NoConfiguration {};
}  // namespace

TEST(KitLoggerTest, EachKindGoesToItsEngineLevelAndAssertIsDropped) {
  const struct {
    Core::LogType type;
    std::optional<LogLevel> level;  // none: nothing written
  } cases[] = {
      {Core::LogType::Error, LogLevel::Error},     {Core::LogType::Assert, std::nullopt},
      {Core::LogType::Warning, LogLevel::Warning}, {Core::LogType::Log, LogLevel::Info},
      {Core::LogType::Exception, LogLevel::Error}, {static_cast<Core::LogType>(9), LogLevel::Error},
  };
  Core::Development logger;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // A new capture for each case, so that the line count below belongs to this case alone.
    engine::LogCapture log;
    logger.WriteLog("kit line", c.type);
    const std::vector<engine::LogLine> lines = log.lines();
    if (!c.level) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, *c.level);
    EXPECT_EQ(lines[0].text, "kit line");
  }
}

TEST(KitLoggerTest, SwitchedOffLoggingWritesNothingAndADebugBuildKeepsItOn) {
  engine::LogCapture log;
  Core::Development::isActiveLog = false;
  Core::Development::Log("hidden", Core::LogType::Error);
  EXPECT_TRUE(log.lines().empty());

  Core::Development::SetActiveLog(false);
  // Switching off takes effect only outside debug builds: in a debug build the flag is true again
  // after this call, although it was set to false by hand above.
  EXPECT_EQ(Core::Development::isActiveLog, engine::Application::isDebugBuild());
  // The flag is static and outlives the test, so it is left on for the tests that follow.
  Core::Development::SetActiveLog(true);
  EXPECT_TRUE(Core::Development::isActiveLog);
}

TEST(KitLoggerTest, AThrowingSubscriberIsReportedAndTheOthersAreStillCalled) {
  KitHarness kit;
  kit.CreateRegistry();
  Core::GuardedEvent<const std::string&> onShowFailed;
  std::vector<std::string> heard;
  onShowFailed.AddListener([&](const std::string& e) { heard.push_back("first " + e); });
  onShowFailed.AddListener([](const std::string&) { throw std::runtime_error("continuation is gone"); });
  onShowFailed.AddListener([&](const std::string& e) { heard.push_back("third " + e); });

  onShowFailed.InvokeGuarded("Timeout");
  EXPECT_EQ(heard, (std::vector<std::string>{"first Timeout", "third Timeout"}));
  EXPECT_TRUE(kit.log.has(LogLevel::Error, "Ads Analytics error: continuation is gone"));

  heard.clear();
  // Invoke stops at the second subscriber, which throws, so the third is not reached and only the
  // first is heard.
  EXPECT_THROW(onShowFailed.Invoke("NotReachable"), std::runtime_error)
      << "the unguarded form lets it through";
  EXPECT_EQ(heard, (std::vector<std::string>{"first NotReachable"}));
}

TEST(KitLoggerTest, WithoutALoggerServiceAGuardedFailureIsSilent) {
  KitHarness kit;  // no registry, so no IDebug
  Core::GuardedEvent<> onClosed;
  int calls = 0;
  onClosed.AddListener([] { throw std::runtime_error("nobody hears this"); });
  onClosed.AddListener([&] { ++calls; });
  onClosed.InvokeGuarded();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(kit.log.count("nobody hears this"), 0);
}

TEST(KitLoggerTest, ConfigurationAssetsLoadByTheNameTheServiceDeclares) {
  KitHarness kit;
  kit.CreateRegistry();
  auto* configurations = Core::Bootstrap::GetService<Core::ConfigurationService>();
  ASSERT_NE(configurations, nullptr);

  auto missing = configurations->GetConfiguration<Core::AttributionService, Core::AttributionConfiguration>();
  EXPECT_EQ(missing, nullptr);
  EXPECT_TRUE(kit.log.has(LogLevel::Error, "Could not found attribution asset"));

  kit.WriteAttributionConfig("key-from-the-asset", "id777");
  // The same lookup succeeds once the asset is written, so the earlier failure was not remembered.
  auto present = configurations->GetConfiguration<Core::AttributionService, Core::AttributionConfiguration>();
  ASSERT_NE(present, nullptr);
  EXPECT_EQ(present->devKey, "key-from-the-asset");
  EXPECT_EQ(present->appId, "id777");

  // Drops the error from the missing asset, so that the empty log below speaks for this lookup
  // only.
  kit.log.clear();
  EXPECT_EQ((configurations->GetConfiguration<Core::Development, NoConfiguration>()), nullptr);
  EXPECT_TRUE(kit.log.lines().empty()) << "a class without a configuration yields none silently";
}

}  // namespace kit_test
