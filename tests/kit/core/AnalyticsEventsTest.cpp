// The analytics vocabulary: every event's name and parameter order as it reaches the backends,
// the values read from the contexts, and the fan-out to every backend.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/AdsAnalytics.h"
#include "kit/core/AdsContext.h"
#include "kit/core/EngagementAnalytics.h"
#include "kit/core/EngagementContext.h"
#include "kit/core/IAPAnalytics.h"
#include "kit/core/IAPContext.h"
#include "kit/core/IAnalytics.h"
#include "kit/support/KitHarness.h"

namespace kit_test {

namespace {

// One event as a backend was given it. The name is kept as a string of its own, because the view
// handed to LogEvent need not outlive the call.
struct Received {
  std::string name;
  std::optional<Core::AnalyticsParameters> param;  // none: the parameterless form
};

// Stands in for a real analytics backend and keeps what it is told, in order of arrival, so a test
// can read the newest event with back().
class RecordingBackend : public engine::Object, public Core::IAnalytics {
 public:
  // Recording nullopt here lets a test tell this overload from a call with an empty dictionary,
  // which is stored as an engaged optional with no entries.
  void LogEvent(std::string_view eventName) override {
    received.push_back({std::string(eventName), std::nullopt});
  }
  // The dictionary is copied, since the pointer is only borrowed for the call. A null pointer is
  // recorded like the parameterless form, so the has_value() checks below reject both.
  void LogEvent(std::string_view eventName, const Core::AnalyticsParameters* param) override {
    received.push_back({std::string(eventName), param ? std::optional(*param) : std::nullopt});
  }
  std::vector<Received> received;
};
// Two distinct classes, because GetService looks up by type and returns the first match: two
// services of one class could not be fetched separately.
class FirstBackend : public RecordingBackend {};
class SecondBackend : public RecordingBackend {};

// Returns the keys in the dictionary's own iteration order, so comparing the result with a list
// checks the order as well as the names.
std::vector<std::string> Keys(const Core::AnalyticsParameters& param) {
  std::vector<std::string> keys;
  for (const auto& entry : param) keys.push_back(entry.first);
  return keys;
}

class AnalyticsEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The rows are static and read when the registry is created, so they have to be assigned
    // before CreateRegistry. One backend stands first and the other last, with the analytics
    // services and their contexts between them, so an event has to travel past services that are
    // no backends to reach both.
    TableBootstrap::rows = {
        Core::DeclareService<FirstBackend>({}),
        Core::DeclareService<Core::AdsAnalytics>({}),
        Core::DeclareService<Core::AdsContext>({}),
        Core::DeclareService<Core::EngagementAnalytics>({}),
        Core::DeclareService<Core::EngagementContext>({}),
        Core::DeclareService<Core::IAPAnalytics>({}),
        Core::DeclareService<Core::IAPContext>({}),
        Core::DeclareService<SecondBackend>({}),
    };
    kit.CreateRegistry<TableBootstrap>();
    // The backends are fetched by their concrete class to reach their records, the analytics
    // services by interface as callers would. These are plain pointers to objects the registry
    // made, valid only while the harness lives.
    first = Core::Bootstrap::GetService<FirstBackend>();
    second = Core::Bootstrap::GetService<SecondBackend>();
    ads = Core::Bootstrap::GetService<Core::IAdsAnalytics>();
    engagement = Core::Bootstrap::GetService<Core::IEngagementAnalytics>();
    iap = Core::Bootstrap::GetService<Core::IIAPAnalytics>();
  }

  KitHarness kit;
  FirstBackend* first = nullptr;
  SecondBackend* second = nullptr;
  Core::IAdsAnalytics* ads = nullptr;
  Core::IEngagementAnalytics* engagement = nullptr;
  Core::IIAPAnalytics* iap = nullptr;
};

// Key lists in the order the backends must see them. Video events carry the full-screen keys plus
// "type" at the end; song events have "type_song" in third place where ads have "screen".
const std::vector<std::string> kFullScreen = {"song_id", "song_name", "screen", "level"};
const std::vector<std::string> kVideo = {"song_id", "song_name", "screen", "level", "type"};
const std::vector<std::string> kSong = {"song_id", "song_name", "type_song", "level"};

// Builds a song event's key list: the four common keys, then the further ones in the order given.
// Song({"unlock"}) yields song_id, song_name, type_song, level, unlock.
std::vector<std::string> Song(std::vector<std::string> further) {
  std::vector<std::string> keys = kSong;
  keys.insert(keys.end(), further.begin(), further.end());
  return keys;
}

}  // namespace

// Raises each event in the table once and checks its name, its key order and its arrival at both
// backends. A new event needs a row here, as nothing else in this test would notice it.
TEST_F(AnalyticsEventsTest, EveryEventHasItsNameAndParametersInOrder) {
  // The eight result keys that song_result and song_fail share. With the four common keys in
  // front, song_result has 4 + 8 + 2 = 14 keys and song_fail 4 + 8 + 5 = 17.
  const std::vector<std::string> kScores = {"unlock",    "progress",      "score",    "playtime",
                                            "note_midi", "playtime_midi", "currency", "type_currency"};
  // The first list is taken by value and extended as a copy, so kScores stays unchanged for the
  // next row that uses it.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Each row pairs a call with the name and keys it must produce. The lambdas reach the fixture's
  // pointers by reference and run only in the loop below, not while the table is built.
  const struct {
    std::function<void()> raise;
    const char* name;
    std::vector<std::string> keys;
  } cases[] = {
      {[&] { ads->LogEvent_FullAds_Request(); }, "fullads_request", kFullScreen},
      {[&] { ads->LogEvent_FullAds_RequestFailed(); }, "fullads_request_failed", kFullScreen},
      {[&] { ads->LogEvent_FullAds_RequestSuccess(); }, "fullads_request_success", kFullScreen},
      {[&] { ads->LogEvent_FullAds_ShowReady(); }, "fullads_show_ready", kFullScreen},
      {[&] { ads->LogEvent_FullAds_ShowNotReady(); }, "fullads_show_notready", kFullScreen},
      {[&] { ads->LogEvent_FullAds_Show(); }, "fullads_show", kFullScreen},
      {[&] { ads->LogEvent_FullAds_ShowFailed(); }, "fullads_show_failed", kFullScreen},
      {[&] { ads->LogEvent_FullAds_Finish(); }, "fullads_finish", kFullScreen},
      {[&] { ads->LogEvent_FullAds_Click(); }, "fullads_click", kFullScreen},
      {[&] { ads->LogEvent_VideoAds_ShowReady(); }, "videoads_show_ready", kVideo},
      {[&] { ads->LogEvent_VideoAds_ShowNotReady(); }, "videoads_show_notready", kVideo},
      {[&] { ads->LogEvent_VideoAds_Show(); }, "videoads_show", kVideo},
      {[&] { ads->LogEvent_VideoAds_ShowFailed(); }, "videoads_show_failed", kVideo},
      {[&] { ads->LogEvent_VideoAds_Finish(); }, "videoads_finish", kVideo},
      {[&] { ads->LogEvent_VideoAds_Click(); }, "videoads_click", kVideo},
      {[&] { ads->LogEvent_Banner_Show(); }, "bannerads_show", {}},
      {[&] { ads->LogEvent_Banner_Click(); }, "bannerads_click", {}},
      {[&] { engagement->LogEventSongStart(); }, "song_start",
       Song({"item_source", "unlock", "content_id", "play_type"})},
      {[&] { engagement->LogEventSongEnd(); }, "song_end", Song({"unlock", "content_id", "play_type"})},
      {[&] { engagement->LogEventSongResult(); }, "song_result",
       Song(with(kScores, {"content_id", "play_type"}))},
      {[&] { engagement->LogEventSongFailed(); }, "song_fail",
       Song(with(kScores, {"challenge", "obstacle", "ableToContinue", "content_id", "play_type"}))},
      {[&] { engagement->LogEventSongRevive(); }, "song_revive", Song({"unlock"})},
      {[&] { engagement->LogEventSongSuggestShow(); }, "song_suggest_show", Song({"item_source", "unlock"})},
      {[&] { engagement->LogEventSongSuggestClick(); }, "song_suggest_click",
       Song({"item_source", "unlock"})},
      {[&] { engagement->LogEventSongPreview(); }, "song_preview", Song({"item_source", "unlock"})},
      {[&] { engagement->LogEventSongPreviewClick(); }, "song_preview_click",
       Song({"item_source", "unlock"})},
      {[&] { engagement->LogEventSongImpression(); }, "song_impression", Song({"unlock", "item_source"})},
      {[&] { engagement->LogEventSongClick(); }, "song_click", Song({"item_source", "unlock"})},
      {[&] { engagement->LogEventSongAp(); }, "song_ap", Song({"item_source", "unlock", "response_time"})},
      {[&] { engagement->LogEventContinueImpression(); }, "continue_impression",
       Song({"item_source", "unlock"})},
      {[&] { engagement->LogEventUnlockSong(); }, "song_unlock",
       Song({"unlock", "item_source", "num_accumulate"})},
      {[&] { iap->LogEvent_Sub_Cata_Show(); }, "sub_cata_show", {"screen"}},
      {[&] { iap->LogEvent_Sub_Cata_Close(); }, "sub_cata_close", {"screen", "time"}},
      {[&] { iap->LogEvent_Sub_Artist_Click(); }, "sub_cata_artist_click", {"name"}},
      {[&] { iap->LogEvent_Sub_Genre_Click(); }, "sub_cata_genre_click", {"name"}},
      {[&] { iap->LogEvent_Sub_Cata_Button_Click(); }, "sub_cata_button_click", {"name"}},
      {[&] { iap->LogEvent_Sub_Offer_Show(); }, "sub_offer_show", {"screen", "count"}},
      {[&] { iap->LogEvent_Sub_Offer_Close(); }, "sub_offer_close", {"screen", "time"}},
      {[&] { iap->LogEvent_Sub_Offer_Click(); }, "sub_offer_click", {"screen", "time"}},
      {[&] { iap->LogEvent_Sub_Offer_Cancel(); }, "sub_offer_cancel", {"screen", "time"}},
      {[&] { iap->LogEvent_Sub_Success(); },
       "user_subscription",
       {"transactionId", "productId", "price", "currency", "screen"}},
      {[&] { iap->LogEvent_Sub_Failed(); },
       "user_subscription_failed",
       {"transactionId", "productId", "price", "currency", "screen", "reason"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both records are emptied before every row, so the size check proves that this one call
    // produced exactly one event per backend, neither lost nor doubled.
    first->received.clear();
    second->received.clear();
    c.raise();
    // The casts give the braced list a single element type; FirstBackend* and SecondBackend* alone
    // would not deduce one.
    for (RecordingBackend* backend :
         {static_cast<RecordingBackend*>(first), static_cast<RecordingBackend*>(second)}) {
      // ASSERT rather than EXPECT, because the lines below index element 0 and dereference the
      // optional. A failure ends the whole test, not just this row.
      ASSERT_EQ(backend->received.size(), 1u);
      EXPECT_EQ(backend->received[0].name, c.name);
      ASSERT_TRUE(backend->received[0].param.has_value()) << "always the dictionary form, even when empty";
      EXPECT_EQ(Keys(*backend->received[0].param), c.keys);
    }
    // Keys() ignores values, so the dictionaries themselves are compared here to show that the two
    // backends agree on those as well.
    EXPECT_EQ(first->received[0].param, second->received[0].param)
        << "every backend gets the same dictionary";
  }
}

// Fills each context through its analytics service, raises an event and reads back what the first
// backend got. Numbers must arrive as int32_t and not as text.
TEST_F(AnalyticsEventsTest, ValuesComeFromTheContextsWithIntegersBoxedAsIntegers) {
  auto* adsContext = ads->Context();
  // The context handed out by the analytics service has to be the registered one; otherwise game
  // code writing to the registered context would not influence the events.
  ASSERT_EQ(adsContext, Core::Bootstrap::GetService<Core::AdsContext>());
  adsContext->SongId = "s-17";
  adsContext->SongName = "Deep Blue";
  adsContext->Screen = "revive";
  adsContext->Level = 3;
  adsContext->Type = std::string(Core::AdsContext::ADS_TYPE_CONTINUE);
  ads->LogEvent_VideoAds_Show();
  // The comparison covers the type held as well as the value: int32_t{3} does not equal a string
  // "3" in the variant. It also ties ADS_TYPE_CONTINUE to the text "continue".
  EXPECT_EQ(first->received.back().param, (Core::AnalyticsParameters{{"song_id", std::string("s-17")},
                                                                     {"song_name", std::string("Deep Blue")},
                                                                     {"screen", std::string("revive")},
                                                                     {"level", int32_t{3}},
                                                                     {"type", std::string("continue")}}));

  auto* song = engagement->Context();
  song->SongId = "s-2";
  song->Level = 4;
  song->Unlock = "video";
  song->ContentIDs = std::vector<std::string>{"a", "b"};
  song->NumAccumulate = 12;
  engagement->LogEventUnlockSong();
  // This reference points into the received vector, and the next event may reallocate it. All
  // checks on unlock therefore come before LogEventSongStart, after which back() is read afresh.
  const Core::AnalyticsParameters& unlock = *first->received.back().param;
  EXPECT_EQ(*unlock.Find("song_id"), Core::AnalyticsValue(std::string("s-2")));
  EXPECT_EQ(*unlock.Find("level"), Core::AnalyticsValue(int32_t{4}));
  EXPECT_EQ(*unlock.Find("unlock"), Core::AnalyticsValue(std::string("video")));
  EXPECT_EQ(*unlock.Find("num_accumulate"), Core::AnalyticsValue(int32_t{12}));
  // A second event is needed for the list, because song_unlock has no content_id key while
  // song_start does.
  engagement->LogEventSongStart();
  EXPECT_EQ(*first->received.back().param->Find("content_id"),
            Core::AnalyticsValue(std::vector<std::string>{"a", "b"}))
      << "the list itself is one value";

  auto* offer = iap->Context();
  offer->Screen = "shop";
  offer->Count = 2;
  iap->LogEvent_Sub_Offer_Show();
  EXPECT_EQ(first->received.back().param,
            (Core::AnalyticsParameters{{"screen", std::string("shop")}, {"count", int32_t{2}}}));
}

// Nothing is written to the contexts here, so the events show the defaults: an integer is sent as
// 0, and any other value must count as missing.
TEST_F(AnalyticsEventsTest, AnUnwrittenContextGivesMissingTextsAndZeroIntegers) {
  ads->LogEvent_FullAds_Show();
  engagement->LogEventSongFailed();
  iap->LogEvent_Sub_Offer_Close();
  // Guards the indexing below: 0 is the full-screen ad, 1 the failed song and 2 the closed offer,
  // in the order they were raised.
  ASSERT_EQ(first->received.size(), 3u);
  for (const Received& event : first->received) {
    SCOPED_TRACE(event.name);
    // Accepts either form for a key, so on its own it would also pass if an integer were sent as a
    // missing value.
    for (const auto& [key, value] : *event.param) {
      if (std::holds_alternative<int32_t>(value)) {
        EXPECT_EQ(std::get<int32_t>(value), 0) << key;
      } else {
        EXPECT_TRUE(Core::IsMissing(value)) << key;
      }
    }
  }
  // Closes that gap for one integer key per event, which must be present and hold an int32_t even
  // though nobody set it.
  EXPECT_TRUE(std::holds_alternative<int32_t>(*first->received[0].param->Find("level")));
  EXPECT_TRUE(std::holds_alternative<int32_t>(*first->received[1].param->Find("progress")));
  EXPECT_TRUE(std::holds_alternative<int32_t>(*first->received[2].param->Find("time")));
}

// Uses plain TEST, since the fixture would register two backends. The rows name the three
// analytics services and no IAnalytics implementation, so the fan-out has nowhere to deliver.
TEST(AnalyticsFanOutTest, WithoutABackendEachEventIsReportedOnceAndDropped) {
  KitHarness kit;
  TableBootstrap::rows = {
      Core::DeclareService<Core::AdsAnalytics>({}), Core::DeclareService<Core::AdsContext>({}),
      Core::DeclareService<Core::EngagementAnalytics>({}), Core::DeclareService<Core::IAPAnalytics>({})};
  kit.CreateRegistry<TableBootstrap>();
  Core::Bootstrap::GetService<Core::IAdsAnalytics>()->LogEvent_Banner_Show();
  Core::Bootstrap::GetService<Core::IEngagementAnalytics>()->LogEventSongStart();
  Core::Bootstrap::GetService<Core::IIAPAnalytics>()->LogEvent_Sub_Cata_Show();
  // Three events, one from each service, give three lines: the report is made per event, not once
  // per run, and no service stays silent.
  EXPECT_EQ(kit.log.count("Analytics Service is not available"), 3);
  EXPECT_TRUE(kit.log.has(engine::LogLevel::Error, "Analytics Service is not available"));
}

}  // namespace kit_test
