// The cloud analytics backend: its start-up behind the dependency check, name sanitising, value
// conversions, the session counter and failures of the SDK.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/platform/Application.h"
#include "kit/cloud/CloudAnalyticsService.h"
#include "kit/cloud/PlayServicesChecker.h"
#include "kit/core/AdsAnalytics.h"
#include "kit/support/KitHarness.h"
#include "sdk/cloud/DependencyStatus.h"

namespace kit_test {

namespace {

using engine::LogLevel;
using sdk::cloud::CloudAnalytics;
using sdk::cloud::Parameter;

// The harness is a member, so each test has a fresh one, but no registry exists until the test
// creates it. Most tests do so through StartCloud; those that must look at single frames, or at
// the time before the backend is enabled, call CreateRegistry themselves.
class CloudAnalyticsTest : public testing::Test {
 protected:
  /// A registry with the cloud package only, run until the cloud backend has settled.
  Core::CloudAnalyticsService* StartCloud(int32_t dependencyStatus = 0) {
    // The answer of the dependency check is set before the registry exists, because the start-ups
    // launch the check.
    sdk::cloud::CloudApp::Configure({.dependencyStatus = dependencyStatus});
    kit.WriteResource("ServiceConfigurations.json",
                      R"({"configs": [{"name": "QuellioAttributions", "enable": false}]})");
    kit.CreateRegistry();
    auto* cloud = Core::Bootstrap::GetService<Core::CloudAnalyticsService>();
    // None means undecided, so the wait ends on success and on failure alike and the caller checks
    // which it was. EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(kit.RunUntil([&] { return cloud->GetStatus() != Core::ServiceStatus::None; }));
    return cloud;
  }

  /// The last event the SDK accepted.
  static sdk::cloud::LoggedEvent LastEvent() {
    auto events = CloudAnalytics::LoggedEvents();
    // An empty event makes the caller's comparison fail cleanly, where back() on an empty list
    // would be undefined.
    return events.empty() ? sdk::cloud::LoggedEvent{} : events.back();
  }

  KitHarness kit;
};

}  // namespace

TEST(CloudNameTest, SpacesAndHyphensBecomeUnderscoresAndNothingElseChanges) {
  // Replacement is one for one and runs are not merged: "a  b--c" becomes "a__b__c", of the same
  // length. Dots and exclamation marks pass unchanged, so a converted name can still be one the
  // SDK refuses.
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"song start-2", "song_start_2"}, {"fullads_request", "fullads_request"}, {" -", "__"},
      {"song.start!", "song.start!"},   {"Mixed Case", "Mixed_Case"},           {"", ""},
      {"a  b--c", "a__b__c"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Core::CloudAnalyticsService::ValidateCloudName(c.input), c.expected) << c.input;
}

TEST_F(CloudAnalyticsTest, AvailableDependenciesEnableTheBackendOnALaterFrame) {
  Core::CloudAnalyticsService* cloud = StartCloud(0);
  EXPECT_EQ(cloud->GetStatus(), Core::ServiceStatus::Available);
  EXPECT_TRUE(cloud->Enable());
  EXPECT_TRUE(CloudAnalytics::CollectionEnabled());
  EXPECT_TRUE(kit.log.has(LogLevel::Info, "[Cloud Analytics]: Available"));
  EXPECT_TRUE(kit.log.has(LogLevel::Info, "Enabling CLOUD ANALYTIC."));
  const auto events = CloudAnalytics::LoggedEvents();
  // The backend sends this one event itself when it turns on, which is why other tests read the
  // last event or compare with an earlier count.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "cloud_analytics_initialize");
  EXPECT_EQ(events[0].parameters, (std::vector<Parameter>{Parameter(
                                      "NetworkReachability", std::string("ReachableViaLocalAreaNetwork"))}));
}

TEST_F(CloudAnalyticsTest, TheCheckReportsOnItsOwnThreadAndIsTakenOverOnTheMainThread) {
  // StartCloud would run frames until everything has settled; here the frames are stepped one at a
  // time to see the moment of the handover.
  kit.CreateRegistry();
  auto* checker = Core::Bootstrap::GetService<Core::PlayServicesChecker>();
  kit.host().step();                             // start-ups
  sdk::cloud::CloudApp::WaitForPendingChecks();  // the SDK thread has reported by now
  // The answer exists by now, yet the flag changes only in the next frame. Code that reads the
  // checker on the main thread therefore never sees it change in the middle of a frame.
  EXPECT_FALSE(checker->IsFinishedChecking) << "nothing is taken over off the main thread";
  kit.host().step();
  EXPECT_TRUE(checker->IsFinishedChecking);
  EXPECT_EQ(checker->DependencyStatus, 0);
}

TEST_F(CloudAnalyticsTest, MissingDependenciesLeaveTheBackendUnavailableAndDropItsEvents) {
  Core::CloudAnalyticsService* cloud =
      StartCloud(static_cast<int32_t>(sdk::cloud::DependencyStatus::ServiceMissing));
  EXPECT_EQ(cloud->GetStatus(), Core::ServiceStatus::Unvailable);
  EXPECT_FALSE(cloud->Enable());
  EXPECT_TRUE(kit.log.has(LogLevel::Error, "Could not resolve all Cloud dependencies: ServiceMissing"));
  EXPECT_TRUE(kit.log.has(LogLevel::Info, "[Cloud Analytics]: ServiceMissing"));

  // Both forms of the call are tried, since each has to respect the disabled state.
  cloud->LogEvent("fullads_show");
  Core::AnalyticsParameters param{{"level", int32_t{1}}};
  cloud->LogEvent("fullads_show", &param);
  EXPECT_TRUE(CloudAnalytics::LoggedEvents().empty());
  EXPECT_FALSE(CloudAnalytics::UserProperty("quellio_open_session").has_value()) << "no session is counted";
}

TEST_F(CloudAnalyticsTest, DictionaryValuesAreConvertedEntryByEntry) {
  Core::CloudAnalyticsService* cloud = StartCloud();
  kit.log.clear();
  // One entry for each kind of value. 9000000000 does not fit into 32 bits, whose signed maximum
  // is 2147483647, so a narrowing on the way would show. 1.5 is exact as a float and stays equal
  // when widened to double.
  Core::AnalyticsParameters param{
      {"level", int32_t{3}},
      {"song name", std::string("Deep Blue")},
      {"play-type", Core::AnalyticsValue{}},
      {"duration", int64_t{9000000000}},
      {"ratio", 1.5f},
      {"precise", 0.1},
      {"content_id", std::vector<std::string>{"a", "b"}},
  };
  cloud->LogEvent("song start-2", &param);

  const sdk::cloud::LoggedEvent event = LastEvent();
  EXPECT_EQ(event.name, "song_start_2");
  // The order of the dictionary is kept, the entry without a value is skipped and the network
  // state comes last. Names of entries are converted like the event's own: "song name" arrives as
  // song_name.
  EXPECT_EQ(event.parameters,
            (std::vector<Parameter>{
                Parameter("level", std::string("3")),  // a 32-bit integer goes as its digits
                Parameter("song_name", std::string("Deep Blue")),
                Parameter("duration", int64_t{9000000000}),
                Parameter("ratio", 1.5),
                Parameter("precise", 0.1),
                Parameter("content_id", std::string("a,b")),
                Parameter("NetworkReachability", std::string("ReachableViaLocalAreaNetwork")),
            }));
  // The warning shows the name as the caller wrote it, with the hyphen.
  EXPECT_TRUE(kit.log.has(LogLevel::Warning, "Parameter play-type is null"));
}

TEST_F(CloudAnalyticsTest, DictionariesWithoutValuesStillSendTheNetworkState) {
  Core::CloudAnalyticsService* cloud = StartCloud();
  const Core::AnalyticsParameters empty;
  const Core::AnalyticsParameters allMissing{{"song_id", Core::AnalyticsValue{}},
                                             {"screen", Core::AnalyticsValue{}}};
  const struct {
    const char* title;
    const Core::AnalyticsParameters* param;
    int warnings;
  } cases[] = {
      {"no dictionary", nullptr, 0}, {"empty (a banner event)", &empty, 0}, {"all missing", &allMissing, 2}};
  // Set after the start-up, so the expected NotReachable also proves that the state is read anew
  // for each event and not remembered from when the backend was enabled.
  engine::Reachability::SetOverride(engine::NetworkReachability::NotReachable);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Cleared for each case, so that the number of warnings belongs to this event alone.
    kit.log.clear();
    cloud->LogEvent("bannerads_show", c.param);
    const sdk::cloud::LoggedEvent event = LastEvent();
    EXPECT_EQ(event.name, "bannerads_show");
    EXPECT_EQ(event.parameters,
              (std::vector<Parameter>{Parameter("NetworkReachability", std::string("NotReachable"))}));
    EXPECT_EQ(kit.log.count(" is null"), c.warnings);
  }
}

TEST_F(CloudAnalyticsTest, EventsBeforeTheBackendIsEnabledAreDropped) {
  kit.CreateRegistry();
  auto* cloud = Core::Bootstrap::GetService<Core::CloudAnalyticsService>();
  // No frame has run yet, so the backend cannot be enabled. The event is tried by both routes,
  // through the ads interface and directly.
  Core::Bootstrap::GetService<Core::IAdsAnalytics>()->LogEvent_FullAds_Request();
  cloud->LogEvent("early");
  EXPECT_TRUE(CloudAnalytics::LoggedEvents().empty());
}

TEST_F(CloudAnalyticsTest, AnEventTheSdkRefusesIsReportedAndLost) {
  Core::CloudAnalyticsService* cloud = StartCloud();
  // The start-up event is already in the list, so the test compares with this count and not with
  // zero.
  const size_t before = CloudAnalytics::LoggedEvents().size();
  // The dot survives the name conversion, so it is the SDK that refuses the event. The backend has
  // to catch that and log it, once for each of the two calls.
  cloud->LogEvent("song.start");
  Core::AnalyticsParameters param{{"level", int32_t{1}}};
  cloud->LogEvent("song.start", &param);
  EXPECT_EQ(CloudAnalytics::LoggedEvents().size(), before);
  EXPECT_EQ(kit.log.count("Cloud LogEvent Exception:event name 'song.start' must be"), 2);
}

TEST_F(CloudAnalyticsTest, EachEnabledRunCountsOneSession) {
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    // The first run uses the harness as built; later ones restart it. The stored counter has to
    // outlive the restart for the runs to give 1, 2 and 3.
    if (run > 1) kit.Restart();
    Core::CloudAnalyticsService* cloud = StartCloud();
    ASSERT_TRUE(cloud->Enable());
    // The property may be set some frames after the backend is enabled, so it is waited for.
    ASSERT_TRUE(
        kit.RunUntil([] { return CloudAnalytics::UserProperty("quellio_open_session").has_value(); }));
    EXPECT_EQ(engine::Preferences::GetInt("quellio_open_session"), run);
    // The SDK holds the count as text, the preferences as an integer, and both have to agree.
    EXPECT_EQ(CloudAnalytics::UserProperty("quellio_open_session"), std::to_string(run));
  }
}

TEST_F(CloudAnalyticsTest, EveryEventItSendsIsWrittenToTheEventsFile) {
  const std::string eventsFile = kit.storage.str() + "/events.jsonl";
  // Has to be open before StartCloud, or the initialise event expected as the first line would be
  // missing.
  ASSERT_TRUE(engine::EventLog::Open(eventsFile));
  Core::CloudAnalyticsService* cloud = StartCloud();
  Core::AnalyticsParameters param{{"level", int32_t{2}}, {"ratio", 0.5}};
  cloud->LogEvent("videoads_show", &param);
  engine::EventLog::Close();

  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadFile(eventsFile));
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    // Lines of other kinds may share the file and are passed over.
    if (j["kind"] == "analytics") lines.push_back(j);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["backend"], "cloud");
  EXPECT_EQ(lines[0]["name"], "cloud_analytics_initialize");
  EXPECT_EQ(lines[1]["name"], "videoads_show");
  // The level is a quoted text and the ratio a number, as in the parameters sent. Comparing JSON
  // objects ignores the order of their keys, so order is not tested here.
  EXPECT_EQ(lines[1]["params"],
            nlohmann::json::parse(
                R"({"level": "2", "ratio": 0.5, "NetworkReachability": "ReachableViaLocalAreaNetwork"})"));
  // The stand-in keeps its own copy in persistent storage.
  EXPECT_NE(ReadFile(CloudAnalytics::EventsFile()).find("\"videoads_show\""), std::string::npos);
}

}  // namespace kit_test

namespace kit_test {

TEST(CloudSlowCheckTest, ASlowCheckHoldsNoFrameAndItsLateAnswerStillTurnsTheBackendOn) {
  // In a window, where the stand-in answers in the background as a real SDK does.
  struct WindowedRun {
    // Initialised before the constructor's body runs, so it holds the mode from before the switch.
    // The destructor puts it back on every way out of the test, and as this object is declared
    // before the harness, the harness is torn down while still windowed.
    bool wasHeadless = engine::Application::isHeadless();
    WindowedRun() { engine::Application::setHeadless(false); }
    ~WindowedRun() { engine::Application::setHeadless(wasHeadless); }
  } windowed;
  KitHarness kit;
  // The threshold is static and shared with other tests, so it is kept here and restored after the
  // loop.
  const auto lateAfter = Core::PlayServicesChecker::LateAfter;
  Core::PlayServicesChecker::LateAfter = std::chrono::milliseconds(100);
  // An answer after 400 ms against a threshold of 100 ms is late by a wide margin.
  sdk::cloud::CloudApp::Configure({.dependencyStatus = 0, .checkLatency = std::chrono::milliseconds(400)});
  kit.WriteResource("ServiceConfigurations.json", R"({"configs": [{"name": "QuellioAttributions", "enable": false}]})");
  kit.CreateRegistry();
  auto* checker = Core::Bootstrap::GetService<Core::PlayServicesChecker>();
  auto* cloud = Core::Bootstrap::GetService<Core::CloudAnalyticsService>();

  using Clock = std::chrono::steady_clock;
  Clock::duration longestFrame{};
  const auto started = Clock::now();
  // The limit is in real time, because the check runs on a real thread; a check that never answers
  // ends the loop after five seconds and fails the expectations below.
  while (cloud->GetStatus() == Core::ServiceStatus::None && Clock::now() - started < std::chrono::seconds(5)) {
    const auto before = Clock::now();
    kit.host().step();
    longestFrame = std::max(longestFrame, Clock::now() - before);
  }
  Core::PlayServicesChecker::LateAfter = lateAfter;

  // A frame that waited for the answer would last close to 400 ms.
  EXPECT_LT(longestFrame, std::chrono::milliseconds(100)) << "a frame waited for the SDK's thread";
  EXPECT_TRUE(checker->IsFinishedChecking);
  EXPECT_EQ(cloud->GetStatus(), Core::ServiceStatus::Available);
  EXPECT_TRUE(cloud->Enable());
  // Being late is reported once and changes nothing else: the backend still becomes available.
  EXPECT_EQ(kit.log.count("Cloud dependency check answered late"), 1);
}

TEST(CloudSlowCheckTest, AHeadlessRunTakesTheAnswerOverOnTheFrameAfterStartUpHoweverLongItsThreadTakes) {
  // Both delays have to give the same frame. With 30 ms the second step comes long before the
  // thread would answer by itself, so that step has to wait for it, the opposite of a windowed
  // run.
  for (int latencyMs : {0, 30}) {
    SCOPED_TRACE(latencyMs);
    KitHarness kit;
    // The whole test depends on this mode, so it stops here if another test has left it changed.
    ASSERT_TRUE(engine::Application::isHeadless());
    sdk::cloud::CloudApp::Configure({.dependencyStatus = 0, .checkLatency = std::chrono::milliseconds(latencyMs)});
    kit.WriteResource("ServiceConfigurations.json", R"({"configs": [{"name": "QuellioAttributions", "enable": false}]})");
    kit.CreateRegistry();
    auto* checker = Core::Bootstrap::GetService<Core::PlayServicesChecker>();
    kit.host().step();  // start-ups
    EXPECT_FALSE(checker->IsFinishedChecking);
    kit.host().step();
    EXPECT_TRUE(checker->IsFinishedChecking) << "the frame a seeded headless run turns cloud analytics on is fixed";
  }
}

}  // namespace kit_test
