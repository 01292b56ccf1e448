// Whole matches played by the bot through the real screens, headless, with the packaged assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/net/Reachability.h"
#include "support/GameRun.h"
#include "support/TestHost.h"

namespace {

using Json = nlohmann::json;

struct MatchRun {
  test::RunResult result;
  std::vector<Json> events;
  std::string dataDir;
};

MatchRun Play(const test::TempDir& dir, const std::string& args) {
  MatchRun run;
  run.dataDir = dir.str() + "/data";
  const std::string events = dir.str() + "/events.jsonl";
  run.result = test::RunGame("--headless --autoplay " + args + " --data-dir " + run.dataDir + " --events " + events);
  run.events = test::ReadEvents(events);
  return run;
}

std::vector<Json> OfKind(const MatchRun& run, const std::string& kind) {
  std::vector<Json> out;
  for (const Json& e : run.events) {
    if (e.is_object() && e["kind"] == kind) out.push_back(e);
  }
  return out;
}

// "bus" messages and "state" changes in order, as "msg" or "from>to" texts.
std::vector<std::string> Flow(const MatchRun& run) {
  std::vector<std::string> out;
  for (const Json& e : run.events) {
    if (e["kind"] == "bus") out.push_back(e["msg"].get<std::string>());
    if (e["kind"] == "state") out.push_back(e["from"].get<std::string>() + ">" + e["to"].get<std::string>());
  }
  return out;
}

// The first of a few seeds whose match goes the way `wanted` says: which seeds win or lose
// changes with the content and the bot, while every branch must keep working.
template <class Wanted>
MatchRun FirstSeedWhere(const test::TempDir& dir, Wanted wanted) {
  MatchRun run;
  for (int seed = 1; seed <= 12; ++seed) {
    // Each seed from a first start: a top-three finish before would have moved the song on.
    std::filesystem::remove_all(dir.str() + "/data");
    run = Play(dir, "--seed " + std::to_string(seed));
    if (run.result.exitCode != 0 || wanted(run)) return run;
  }
  ADD_FAILURE() << "no seed from 1 to 12 played the wanted match";
  return run;
}

bool Has(const std::vector<std::string>& flow, const std::string& step) {
  return std::find(flow.begin(), flow.end(), step) != flow.end();
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AutoplayMatch, AWonMatchRunsFromPlayThroughHalfTimeToWinAtTheFullClock) {
  test::TempDir dir;
  MatchRun run = FirstSeedWhere(dir, [](const MatchRun& r) { return !Has(Flow(r), "Lose"); });
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;

  std::vector<std::string> flow = Flow(run);
  std::vector<std::string> expected = {"Init", "Play", "Init>Play", "Play>HalfTime", "HalfTime>Play", "Win",
                                       "Play>Win"};
  EXPECT_EQ(flow, expected);
  std::vector<Json> wins;
  for (const Json& e : run.events) {
    if (e["kind"] == "bus" && e["msg"] == "Win") wins.push_back(e);
    if (e["kind"] == "state" && e["to"] == "HalfTime") {
      EXPECT_NEAR(e["match_t"].get<double>(), 60, 0.05) << "the countdown starts at 55 s and runs 5 s";
    }
  }
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_GE(wins[0]["match_t"].get<double>(), 120);
  EXPECT_LT(wins[0]["match_t"].get<double>(), 120.03);

  std::vector<Json> results = OfKind(run, "result");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["outcome"], "win");
  EXPECT_GT(results[0]["frame"].get<int>(), wins[0]["frame"].get<int>() + 55) << "a second after the win";

  // Growth, music and the ranking were written as they happened.
  std::vector<Json> levelups = OfKind(run, "levelup");
  EXPECT_TRUE(std::any_of(levelups.begin(), levelups.end(), [](const Json& e) { return e["name"] == "You"; }));
  EXPECT_FALSE(OfKind(run, "layer").empty());
  std::vector<Json> ranks = OfKind(run, "rank");
  ASSERT_FALSE(ranks.empty());
  for (const Json& r : ranks) ASSERT_EQ(r["rows"].size(), 7u);

  // The summary line and the final ranking in the result screen's words.
  const int place = results[0]["place"].get<int>();
  EXPECT_NE(run.result.output.find(std::string("Match 1: ") + (place == 1 ? "win" : "time's up") + ", place " +
                                   std::to_string(place)),
            std::string::npos)
      << run.result.output;
  EXPECT_NE(run.result.output.find("1st - "), std::string::npos);
}

TEST(AutoplayMatch, ALossIsRevivedOnceWithAVideoAndTheSecondKillGoesHome) {
  if (engine::Reachability::Probe() == engine::NetworkReachability::NotReachable) {
    GTEST_SKIP() << "this machine has no network, and offline the ad stand-in fills no video to revive with";
  }
  test::TempDir dir;
  MatchRun run = FirstSeedWhere(dir, [](const MatchRun& r) {
    std::vector<std::string> flow = Flow(r);
    return std::count(flow.begin(), flow.end(), "Lose") == 2;
  });
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;

  // From the first kill on (a half-time break may come before it): the revive, play again, the
  // second kill, and nothing after it but the way home.
  std::vector<std::string> flow = Flow(run);
  auto firstKill = std::find(flow.begin(), flow.end(), "Lose");
  ASSERT_NE(firstKill, flow.end());
  std::vector<std::string> start = {"Init", "Play", "Init>Play"};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), flow.begin()));
  std::vector<std::string> fromKill(firstKill, flow.end());
  std::vector<std::string> expected = {"Lose", "Play>Lose", "Continue", "Lose>Init", "Play", "Init>Play", "Lose",
                                       "Play>Lose"};
  EXPECT_EQ(fromKill, expected);
  std::vector<Json> kills = OfKind(run, "kill");
  EXPECT_EQ(std::count_if(kills.begin(), kills.end(), [](const Json& e) { return e["eaten"] == "You"; }), 2);

  // The revive was paid with a rewarded video watched to its end.
  std::vector<std::string> video;
  for (const Json& e : OfKind(run, "ad")) {
    if (e["unit"] == "rewardedvideo" && e["event"] != "availability_changed") video.push_back(e["event"]);
  }
  std::vector<std::string> watched = {"opened", "started", "ended", "rewarded", "closed"};
  EXPECT_EQ(video, watched);

  std::vector<Json> results = OfKind(run, "result");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["outcome"], "lose");

  // The ad steps reached both analytics backends' files in persistent storage.
  for (const char* file : {"/cloud-analytics/events.jsonl", "/attribution/events.jsonl"}) {
    std::string text = ReadText(run.dataDir + file);
    EXPECT_NE(text.find("videoads_show"), std::string::npos) << file;
    EXPECT_NE(text.find("videoads_finish"), std::string::npos) << file;
    // The ads say which song and screen they interrupted.
    EXPECT_NE(text.find("\"screen\":\"ingame\""), std::string::npos) << file;
    EXPECT_NE(text.find("\"song_name\":\"Reef\""), std::string::npos) << file;
  }
}

TEST(AutoplayMatch, MatchesInOneProcessReuseThePooledWorldAndAdvanceTheSongOnlyForTheTopThree) {
  test::TempDir dir;
  MatchRun run = Play(dir, "--seed 1 --matches 3");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  std::vector<Json> results = OfKind(run, "result");
  ASSERT_EQ(results.size(), 3u);

  // The level, the boundaries, the sharks and their labels are made once for the whole run.
  for (const auto& [key, count] : std::vector<std::pair<std::string, int>>{{"Level/Level1", 1},
                                                                          {"Gameplay/LimitLeft", 1},
                                                                          {"Gameplay/LimitRight", 1},
                                                                          {"Gameplay/Gulpling", 1},
                                                                          {"Gameplay/Name", 1},
                                                                          {"Gameplay/AI", 6},
                                                                          {"Gameplay/Cover", 6}}) {
    EXPECT_EQ(results[2]["pool"][key], count) << key;
  }
  // What still grows after the first match is only the pools' high-water marks (fish kinds are
  // drawn at random, so a later match may need a few more of one kind at once).
  const double second = results[1]["objects"].get<double>();
  const double third = results[2]["objects"].get<double>();
  EXPECT_LE(third, second * 1.1);
  EXPECT_GE(third, second);

  for (size_t i = 1; i < results.size(); ++i) {
    const int before = results[i - 1]["song_level"].get<int>();
    const bool topThree = results[i - 1]["place"].get<int>() <= 3;
    EXPECT_EQ(results[i]["song_level"].get<int>(), before + (topThree ? 1 : 0)) << "after match " << i;
  }
  const std::string& out = run.result.output;
  EXPECT_NE(out.find("Match 3: "), std::string::npos) << out;
}

TEST(AutoplayMatch, TheSameSeedWritesTheSameEventsFile) {
  test::TempDir a, b;
  MatchRun first = Play(a, "--seed 7 --matches 2");
  MatchRun second = Play(b, "--seed 7 --matches 2");
  ASSERT_EQ(first.result.exitCode, 0) << first.result.output;
  ASSERT_GT(first.events.size(), 100u);
  EXPECT_EQ(ReadText(a.str() + "/events.jsonl"), ReadText(b.str() + "/events.jsonl"));
}

// The world's events (everything but the ad units' and the analytics' own) up to and including
// the first time an AI shark eats the player: what follows depends on whether a video revives.
std::vector<Json> WorldUntilFirstLose(const MatchRun& run) {
  std::vector<Json> out;
  for (const Json& e : run.events) {
    if (e["kind"] == "ad" || e["kind"] == "analytics") continue;
    out.push_back(e);
    if (e["kind"] == "bus" && e["msg"] == "Lose") break;
  }
  return out;
}

TEST(AutoplayMatch, AdSettingsLeaveTheWorldAloneUntilTheFirstLoss) {
  test::TempDir dir;
  auto playWith = [&](int seed, const std::string& name, const std::string& file, const std::string& text) {
    const std::filesystem::path resources = dir.path() / name;
    std::filesystem::create_directories(resources);
    std::ofstream(resources / file) << text;
    test::TempDir runDir;
    return Play(runDir, "--seed " + std::to_string(seed) + " --resources " + resources.string());
  };
  // A seed whose bot is eaten: from there on a revive depends on the videos.
  int seed = 0;
  std::vector<Json> world;
  for (int s = 1; s <= 12 && seed == 0; ++s) {
    const MatchRun filled = playWith(s, "filled", "MediationSimulation.json", R"({"rewardedFillRate": 1})");
    ASSERT_EQ(filled.result.exitCode, 0) << filled.result.output;
    world = WorldUntilFirstLose(filled);
    if (world.back()["kind"] == "bus" && world.back()["msg"] == "Lose") seed = s;
  }
  ASSERT_NE(seed, 0) << "no seed from 1 to 12 lost a match";
  ASSERT_GT(world.size(), 20u);

  const std::pair<std::string, MatchRun> others[] = {
      {"no videos", playWith(seed, "empty", "MediationSimulation.json", R"({"rewardedFillRate": 0})")},
      {"no mediation", playWith(seed, "off", "ServiceConfigurations.json",
                                R"({"configs": [{"name": "QuellioCloud", "enable": true},
                                                {"name": "QuellioAttributions", "enable": true},
                                                {"name": "QuellioMediation", "enable": false}]})")},
  };
  for (const auto& [what, run] : others) {
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    const std::vector<Json> other = WorldUntilFirstLose(run);
    ASSERT_EQ(other.size(), world.size()) << what;
    for (size_t i = 0; i < world.size(); ++i) ASSERT_EQ(other[i], world[i]) << what << ", event " << i;
  }
}

TEST(AutoplayMatch, TheReportSumsUpTheMatches) {
  test::TempDir dir;
  MatchRun run = Play(dir, "--seed 3 --matches 2 --report");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  const std::string& out = run.result.output;
  for (const char* line : {"Balance report over 2 matches", "first place (won):", "lasted until time's up:",
                           "finished in the top 3:",
                           "revived:", "player: mean points", "AI sharks: mean points", "time: "}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
}

}  // namespace
