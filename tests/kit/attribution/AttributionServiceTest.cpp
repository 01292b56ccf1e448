// The attribution backend: start-up from its configuration, the platform variants, the text
// maps it sends, the SDK's callbacks, and the developer key staying out of every log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "kit/attribution/AttributionAndroidService.h"
#include "kit/attribution/AttributionIosService.h"
#include "kit/attribution/AttributionMacService.h"
#include "kit/attribution/AttributionWindowsService.h"
#include "kit/cloud/CloudAnalyticsService.h"
#include "kit/core/AdsAnalytics.h"
#include "kit/core/AdsContext.h"
#include "kit/support/KitHarness.h"

namespace kit_test {

namespace {

using engine::LogLevel;
using engine::RuntimePlatform;
using sdk::attribution::EventValues;
using sdk::attribution::Tracker;

// Turns the cloud configuration off by name, so the tests that use it see only what the
// attribution backend sends and logs.
constexpr const char* kAttributionOnly = R"({"configs": [{"name": "QuellioCloud", "enable": false}]})";

// Order matters: the resource is written before the registry is created, and the single frame
// after that runs the start-ups, so a caller can read the status at once. A test that wants the
// backend configured has to call WriteAttributionConfig before this.
Core::AttributionService* StartAttribution(KitHarness& kit) {
  kit.WriteResource("ServiceConfigurations.json", kAttributionOnly);
  kit.CreateRegistry();
  kit.host().step();
  return Core::Bootstrap::GetService<Core::AttributionService>();
}

}  // namespace

TEST(AttributionTest, ADeviceStartsTheSdkWithItsConfigurationAndReportsTheSession) {
  // Each pass has a harness of its own. Tracker is static, so the exact count of one event below
  // also shows that nothing from the first platform is left over in the second.
  for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    SCOPED_TRACE(static_cast<int>(platform));
    KitHarness kit(platform);
    kit.WriteAttributionConfig(KitHarness::kDevKey, "id4242");
    Core::AttributionService* attribution = StartAttribution(kit);
    ASSERT_NE(attribution, nullptr);

    EXPECT_EQ(attribution->GetStatus(), Core::ServiceStatus::Available);
    EXPECT_TRUE(attribution->IsInitialized);
    EXPECT_TRUE(Tracker::IsInitialized());
    EXPECT_TRUE(Tracker::IsStarted());
    EXPECT_EQ(Tracker::AppId(), "id4242");
    const auto events = Tracker::SentEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "attr_open_session");
    // The count travels as the text "1", since the tracker's values are a map of texts.
    EXPECT_EQ(events[0].values, (EventValues{{"attr_count", "1"}}));
    EXPECT_TRUE(events[0].started);
  }
}

TEST(AttributionTest, WithoutItsConfigurationTheBackendIsUnavailableButStillHandsOnEvents) {
  KitHarness kit(RuntimePlatform::Android);
  Core::AttributionService* attribution = StartAttribution(kit);
  EXPECT_EQ(attribution->GetStatus(), Core::ServiceStatus::Unvailable);
  EXPECT_FALSE(attribution->IsInitialized);
  EXPECT_TRUE(kit.log.has(LogLevel::Error, "Could not found attribution asset"));
  EXPECT_TRUE(kit.log.has(LogLevel::Error, "Attribution initializing is failed. Configuration not found."));

  // Unavailable does not mean silent here: the event still goes through to the tracker, which
  // records it with started set to false. The cloud backend differs and drops its events in that
  // state.
  Core::Bootstrap::GetService<Core::IAdsAnalytics>()->LogEvent_Banner_Click();
  const auto events = Tracker::SentEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "bannerads_click");
  EXPECT_FALSE(events[0].started) << "the SDK was never started";
}

TEST(AttributionTest, AMissingOrPlaceholderKeyIsNamedOnceAndTheBackendIsUnavailable) {
  for (const char* devKey : {"", "12345", "<your dev key>"}) {
    SCOPED_TRACE(devKey);
    KitHarness kit(RuntimePlatform::Android);
    kit.WriteAttributionConfig(devKey, "id4242");
    Core::AttributionService* attribution = StartAttribution(kit);
    EXPECT_EQ(attribution->GetStatus(), Core::ServiceStatus::Unvailable);
    EXPECT_FALSE(attribution->IsInitialized);
    // The key is checked before the SDK is touched, so a rejected one leaves the tracker
    // uninitialised.
    EXPECT_FALSE(Tracker::IsInitialized());
    const auto lines = kit.log.lines();
    // Counts warnings of any text in the whole log, so a second one from elsewhere fails the test
    // too; the next check ties the report to the setting's name.
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const engine::LogLine& line) { return line.level == LogLevel::Warning; }),
              1);
    EXPECT_EQ(kit.log.count("devKey"), 1);
    // Only a non-empty key can be searched for, as an empty text would be found in any line.
    if (*devKey) {
      EXPECT_EQ(kit.log.count(devKey), 0) << "the value is never shown";
    }
  }
}

TEST(AttributionTest, ValuesGoAsTextsInOrderAndMissingOnesAreLeftOut) {
  KitHarness kit(RuntimePlatform::Android);
  kit.WriteAttributionConfig();
  Core::AttributionService* attribution = StartAttribution(kit);
  // Each row pairs a dictionary with the exact map expected at the tracker. Integers become their
  // digits, a list is joined with commas, so "x" and "y" give "x,y", and an entry without a value
  // disappears instead of going out as an empty text. 0.25 has an exact binary form, so its text
  // has no rounding tail.
  const struct {
    const char* title;
    Core::AnalyticsParameters param;
    EventValues sent;
  } cases[] = {
      {"integers",
       {{"level", int32_t{3}}, {"duration", int64_t{-12}}},
       {{"level", "3"}, {"duration", "-12"}}},
      {"missing left out",
       {{"song_id", Core::AnalyticsValue{}},
        {"screen", std::string("revive")},
        {"type", Core::AnalyticsValue{}}},
       {{"screen", "revive"}}},
      {"floats and lists",
       {{"ratio", 0.25f}, {"content_id", std::vector<std::string>{"x", "y"}}},
       {{"ratio", "0.25"}, {"content_id", "x,y"}}},
      {"empty", {}, {}},
      {"names not sanitised", {{"play type", std::string("a-b")}}, {{"play type", "a-b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    attribution->LogEvent("song start-2", &c.param);
    // The session event from start-up is already in the list, so the newest entry is the one to
    // read.
    const auto event = Tracker::SentEvents().back();
    // The name keeps its space and hyphen; the cloud backend would send the same event as
    // song_start_2.
    EXPECT_EQ(event.name, "song start-2");
    EXPECT_EQ(event.values, c.sent);
  }
  // A null dictionary is accepted and gives an event without values.
  attribution->LogEvent("videoads_show", nullptr);
  EXPECT_TRUE(Tracker::SentEvents().back().values.empty());
}

TEST(AttributionTest, AnAdsEventReachesEveryBackendInItsOwnForm) {
  KitHarness kit(RuntimePlatform::Android);
  kit.WriteAttributionConfig();
  // The registry is created without the attribution-only configuration, so both backends exist.
  // The cloud one turns on some frames later, after its dependency check, and would drop an event
  // sent before that, hence the wait.
  kit.CreateRegistry();
  auto* cloud = Core::Bootstrap::GetService<Core::CloudAnalyticsService>();
  ASSERT_TRUE(kit.RunUntil([&] { return cloud->Enable(); }));
  // The level is the only context value set; the other values of the event stay missing and test
  // how each backend treats them.
  Core::Bootstrap::GetService<Core::AdsContext>()->Level = 5;

  Core::Bootstrap::GetService<Core::IAdsAnalytics>()->LogEvent_FullAds_Show();
  const auto cloudEvent = sdk::cloud::CloudAnalytics::LoggedEvents().back();
  EXPECT_EQ(cloudEvent.name, "fullads_show");
  EXPECT_EQ(cloudEvent.parameters,
            (std::vector<sdk::cloud::Parameter>{
                sdk::cloud::Parameter("level", std::string("5")),
                sdk::cloud::Parameter("NetworkReachability", std::string("ReachableViaLocalAreaNetwork"))}));
  // The same event without the network state, which the cloud backend adds on its own behalf.
  const auto attributionEvent = Tracker::SentEvents().back();
  EXPECT_EQ(attributionEvent.name, "fullads_show");
  EXPECT_EQ(attributionEvent.values, (EventValues{{"level", "5"}}));
  // The cloud backend writes one such line for each missing value. A total of exactly three means
  // the attribution backend leaves its missing values out without a word.
  EXPECT_EQ(kit.log.count("Parameter "), 3) << "song_id, song_name and screen were never written";
}

TEST(AttributionTest, EditorVariantsOnlyWriteLogLines) {
  for (RuntimePlatform platform : {RuntimePlatform::OSXEditor, RuntimePlatform::WindowsEditor}) {
    SCOPED_TRACE(static_cast<int>(platform));
    KitHarness kit(platform);
    kit.WriteAttributionConfig();
    Core::AttributionService* attribution = StartAttribution(kit);
    EXPECT_EQ(attribution->GetStatus(), Core::ServiceStatus::Available);
    // An editor variant counts as available although it never initialises anything, so the status
    // alone does not tell whether the SDK is running.
    EXPECT_FALSE(attribution->IsInitialized);
    EXPECT_FALSE(Tracker::IsInitialized()) << "no SDK call in an editor";
    EXPECT_TRUE(kit.log.has(LogLevel::Info, "[Editor] LogEvent attr_open_session"));

    Core::AnalyticsParameters param{{"song_id", Core::AnalyticsValue{}}, {"level", int32_t{2}}};
    attribution->LogEvent("fullads_show", &param);
    // Unlike on a device, a missing value is kept and printed as nothing after its equals sign,
    // and each pair, the last included, ends with a comma and a space.
    EXPECT_TRUE(kit.log.has(LogLevel::Info, "[Editor] LogEvent params: song_id=, level=2, "));
    attribution->LogEvent("bannerads_show", nullptr);
    EXPECT_TRUE(kit.log.has(LogLevel::Info, "[Editor] LogEvent params: "));
    EXPECT_EQ(kit.log.count("fullads_show"), 0) << "the event name itself is not written";
    EXPECT_TRUE(Tracker::SentEvents().empty());
  }
}

TEST(AttributionTest, TrackerCallbacksSendThePlatformsConversionEvent) {
  const struct {
    RuntimePlatform platform;
    const char* event;
  } cases[] = {{RuntimePlatform::Android, "attr_android_conversion"},
               {RuntimePlatform::IPhonePlayer, "attr_ios_conversion"},
               {RuntimePlatform::OSXEditor, "attr_editor_conversion"},
               {RuntimePlatform::WindowsEditor, "attr_editor_conversion"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    KitHarness kit(c.platform);
    kit.WriteAttributionConfig();
    Core::AttributionService* attribution = StartAttribution(kit);
    attribution->AttributionTrackerCallbacks();
    // An editor variant sends nothing to the tracker, so its event list is empty and back() on it
    // would be undefined; the log is the only place to look there.
    const bool editor =
        c.platform == RuntimePlatform::OSXEditor || c.platform == RuntimePlatform::WindowsEditor;
    if (editor) {
      EXPECT_TRUE(kit.log.has(LogLevel::Info, std::string("[Editor] LogEvent ") + c.event));
    } else {
      EXPECT_EQ(Tracker::SentEvents().back().name, c.event);
      EXPECT_EQ(Tracker::SentEvents().back().values, (EventValues{{"attr_count", "1"}}));
    }
  }
}

TEST(AttributionTest, ConversionDataArrivesOnTheMainThreadTheSameForTheSameSeed) {
  std::vector<std::string> payloads;
  for (int run = 0; run < 2; ++run) {
    KitHarness kit(RuntimePlatform::Android);
    // Set before the start-up so that the seed and the delay are in force when the SDK begins its
    // conversion. The one frame of start-up stays below the 0.5 seconds, and the 0.6 seconds
    // stepped later pass them.
    sdk::attribution::Tracker::Configure({.seed = 42, .conversionDelay = 0.5f});
    kit.WriteAttributionConfig();
    StartAttribution(kit);
    EXPECT_EQ(kit.log.count("onConversionDataSuccess"), 0) << "not before its delay";
    kit.host().stepSeconds(0.6);
    std::string line;
    for (const engine::LogLine& l : kit.log.lines()) {
      if (l.text.rfind("[attribution] onConversionDataSuccess: ", 0) == 0) line = l.text;
    }
    // Without this, two runs that logged nothing would compare as equal.
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find("\"is_first_launch\":\"true\""), std::string::npos) << line;
    payloads.push_back(line);
  }
  EXPECT_EQ(payloads[0], payloads[1]);
}

TEST(AttributionTest, AFailedConversionIsWrittenToTheSdkLog) {
  KitHarness kit(RuntimePlatform::Android);
  sdk::attribution::Tracker::Configure({.conversionFails = true});
  kit.WriteAttributionConfig();
  StartAttribution(kit);
  // No delay is configured here, so one second has to cover the default one.
  kit.host().stepSeconds(1);
  EXPECT_TRUE(kit.log.has(LogLevel::Info, "[attribution] onConversionDataFail: conversion data unavailable"));
}

TEST(AttributionTest, TheDeveloperKeyNeverReachesALogOrAFile) {
  for (RuntimePlatform platform :
       {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::OSXEditor}) {
    SCOPED_TRACE(static_cast<int>(platform));
    KitHarness kit(platform);
    const std::string eventsFile = kit.storage.str() + "/events.jsonl";
    // Opened before the registry is created, so that events sent during start-up land in the file
    // as well.
    ASSERT_TRUE(engine::EventLog::Open(eventsFile));
    kit.WriteAttributionConfig();
    // Both backends are on, which puts the output of each under the search below.
    kit.CreateRegistry();
    auto* cloud = Core::Bootstrap::GetService<Core::CloudAnalyticsService>();
    ASSERT_TRUE(kit.RunUntil([&] { return cloud->Enable(); }));
    auto* ads = Core::Bootstrap::GetService<Core::IAdsAnalytics>();
    ads->LogEvent_VideoAds_Show();
    ads->LogEvent_Banner_Show();
    Core::Bootstrap::GetService<Core::IAttributionService>()->AttributionTrackerCallbacks();
    kit.host().stepSeconds(1);  // the conversion callback
    // Closed before the files are read, so that all its lines are on disk.
    engine::EventLog::Close();

    // An empty log would pass the search without proving anything; the file count at the end
    // guards the second search in the same way.
    ASSERT_GT(kit.log.lines().size(), 5u);
    for (const engine::LogLine& line : kit.log.lines()) {
      EXPECT_EQ(line.text.find(KitHarness::kDevKey), std::string::npos) << line.text;
    }
    // Everything the run wrote into persistent storage: the events file, the SDKs' own files.
    int files = 0;
    // Walks the whole storage directory instead of a list of known names, so a file added later by
    // a backend is searched too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kit.storage.path())) {
      if (!entry.is_regular_file()) continue;
      ++files;
      EXPECT_EQ(ReadFile(entry.path().string()).find(KitHarness::kDevKey), std::string::npos) << entry.path();
    }
    EXPECT_GE(files, 2);
  }
}

}  // namespace kit_test
