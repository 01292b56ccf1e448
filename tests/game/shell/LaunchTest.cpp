// The root with the main scene on the real loop: the opening sequence, the match states and
// what each of them lets the world do.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "game/data/RefDataMgr.h"
#include "game/screens/UIIngame.h"
#include "game/screens/UIWin.h"
#include "game/shell/CoDelegator.h"
#include "game/shell/Launch.h"
#include "game/shell/LoadSceneMgr.h"
#include "game/shell/MainScene.h"
#include "game/support/BusProbe.h"
#include "game/world/LevelCtrl.h"
#include "game/world/TimeCtrl.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/SharkCtrl.h"
#include "support/TestHost.h"

namespace {

// The message kinds for which Launch adds one listener each during the opening sequence. The
// listener counts and the final sends to an empty scene both walk this list.
constexpr SendType kLaunchKinds[] = {SendType::Init, SendType::Play, SendType::Win, SendType::Lose,
                                     SendType::Continue};

void Post(SendType kind) { Send::SendMsg(kind, EmptyArgs()); }

// Number of callbacks registered for a kind. It uses find and not operator[], so that asking about
// an unknown kind adds no empty entry to the shared table.
size_t Listed(SendType kind) {
  const auto& table = Send::Instance().broadcastTable;
  auto it = table.find(kind);
  return it == table.end() ? 0 : it->second.size();
}

// Builds the real main scene on a test host without stepping it, so each test decides what is
// registered or changed before the first frame runs the opening sequence. Tests then drive Launch
// mostly through bus messages and watch its state, the match clock and the log.
class LaunchTest : public testing::Test {
 protected:
  LaunchTest() {
    // Set before the scene is built, so that the 60 checked later can only come from building it.
    engine::Application::setTargetFrameRate(-1);
    BuildMainScene(host.scene());
  }
  ~LaunchTest() override {
    engine::EventLog::Close();
    // The counter is static and outlives the fixture. Left above zero, it would hold up the
    // opening sequence of the next test.
    RefDataMgr::pendings = 0;
  }

  static Launch* launch() { return Launch::Instance(); }
  static TimeCtrl* clock() { return TimeCtrl::Instance(); }

  /// The first frame (the opening sequence), then the HUD's play button.
  void StartMatch() {
    // Launch registers its Play handler during this frame, so a Play sent earlier would not reach
    // it.
    host.step();
    Post(SendType::Play);
  }

  /// Physics steps the loop ran since the given physics clock reading.
  static int StepsSince(float fixedTime) {
    // Rounded and not truncated: a float difference that comes to 74.9999 steps must count as 75.
    return static_cast<int>(
        std::lround((engine::Time::fixedTime() - fixedTime) / engine::Time::fixedDeltaTime()));
  }

  // Adds the step repeatedly instead of multiplying, so it gathers the same rounding error as a
  // clock that adds one step at a time. This is what lets tests compare the two with EXPECT_EQ.
  static float TimeAfter(int steps) {
    float t = 0;
    for (int i = 0; i < steps; ++i) t += engine::Time::fixedDeltaTime();
    return t;
  }

  engine::LogCapture log;  // before the host: it hears the whole opening
  test::TestHost host;
};

TEST_F(LaunchTest, CreationAttachesTheRunnerKeepsTheObjectAndSetsTheFrameRate) {
  engine::GameObject& root = launch()->gameObject();
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_TRUE(root.keepOnLoad());
  EXPECT_EQ(&CoDelegator::Instance()->gameObject(), &root);
  // Building the scene must not run the opening sequence; that waits for the first frame.
  EXPECT_FALSE(launch()->init);
  EXPECT_EQ(launch()->gameState, GameplayState::Init);
}

TEST_F(LaunchTest, TheOpeningSequenceRunsOnTheFirstFrameAndSendsInitOnce) {
  test::BusProbe init{"init"};
  init.listen(SendType::Init);
  // The HUD hears Lose from its creation, which the clock's reset at Init would otherwise
  // bring about during this frame.
  ASSERT_NE(UIIngame::Instance(), nullptr);
  // Counted after the probe above has started listening, so its own Init entry is in the baseline
  // and the expected +1 is the opening's alone.
  size_t before[std::size(kLaunchKinds)];
  for (size_t i = 0; i < std::size(kLaunchKinds); ++i) before[i] = Listed(kLaunchKinds[i]);
  EXPECT_EQ(log.count("RefDataMgr Init"), 0);

  host.step();
  const std::vector<engine::LogLine> lines = log.lines();
  // Index of the first Info line with exactly this text, or -1 if there is none.
  auto at = [&](const char* text) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].level == engine::LogLevel::Info && lines[i].text == text) return static_cast<int>(i);
    }
    return -1;
  };
  const int started = at("RefDataMgr Init Start!!!");
  const int ended = at("RefDataMgr Init End!!!");
  ASSERT_GE(started, 0);
  // Also fails when the end line is missing, since -1 is not greater than a valid index.
  EXPECT_GT(ended, started);
  EXPECT_TRUE(launch()->init);
  EXPECT_EQ(init.heard, 1);
  // One entry each for InitScene, StartPlay, Win, Lose and Continue.
  for (size_t i = 0; i < std::size(kLaunchKinds); ++i) {
    EXPECT_EQ(Listed(kLaunchKinds[i]), before[i] + 1) << SendTypeName(kLaunchKinds[i]);
  }

  // Half a second more of frames shows that the opening does not run again.
  host.step(30);
  EXPECT_EQ(init.heard, 1);
  EXPECT_EQ(log.count("RefDataMgr Init Start!!!"), 1);
}

TEST_F(LaunchTest, TheGameLogicStartsOnlyAfterTheReferenceTablesHaveLoaded) {
  test::BusProbe init{"init"};
  init.listen(SendType::Init);
  // Holds the opening between its start and end log lines: the first must appear, while the end
  // line, the init flag and the Init message must all wait.
  RefDataMgr::pendings = 1;  // a table load still running
  host.step(5);
  EXPECT_TRUE(log.has(engine::LogLevel::Info, "RefDataMgr Init Start!!!"));
  EXPECT_FALSE(log.has(engine::LogLevel::Info, "RefDataMgr Init End!!!"));
  EXPECT_FALSE(launch()->init);
  EXPECT_EQ(init.heard, 0);

  RefDataMgr::pendings = 0;
  host.step(2);
  EXPECT_TRUE(log.has(engine::LogLevel::Info, "RefDataMgr Init End!!!"));
  EXPECT_TRUE(launch()->init);
  EXPECT_EQ(init.heard, 1);
}

TEST_F(LaunchTest, EveryInitReachesLaunchAfterTheListenersRegisteredAtCreation) {
  // Registered before the first frame, like the match controllers: it must run before Launch.
  test::BusProbe early{"early"};
  std::vector<GameplayState> seen;
  early.onHear = [&](const MsgArgs&) { seen.push_back(launch()->gameState); };
  early.listen(SendType::Init);
  // The opening sends the first Init, which becomes seen[0]. The Init posted below becomes
  // seen[1].
  StartMatch();
  ASSERT_EQ(launch()->gameState, GameplayState::Play);
  Post(SendType::Lose);

  Post(SendType::Init);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], GameplayState::Lose);  // the world was reset before Launch left Lose
  EXPECT_EQ(launch()->gameState, GameplayState::Init);
}

TEST_F(LaunchTest, PlayAdvancesTheClockByOneFixedStepPerPhysicsStep) {
  StartMatch();
  ASSERT_EQ(launch()->gameState, GameplayState::Play);
  const float start = engine::Time::fixedTime();
  // 90 frames of 1/60 s make 1.5 s, or 75 steps of 0.02 s. There are fewer steps than frames, so
  // some frames run none, and in those the clock must not move.
  for (int frame = 0; frame < 90; ++frame) {
    const float fixedBefore = engine::Time::fixedTime();
    const float countBefore = clock()->_timeCount;
    host.step();
    EXPECT_NEAR(clock()->_timeCount - countBefore, 0.02f * static_cast<float>(StepsSince(fixedBefore)), 1e-5f)
        << "frame " << frame;
  }
  EXPECT_EQ(StepsSince(start), 75);  // 1.5 s
  EXPECT_EQ(clock()->_timeCount, TimeAfter(75));
}

TEST_F(LaunchTest, OutsidePlayTheWorldStandsStillUntilPlayIsSentAgain) {
  struct Case {
    const char* name;
    // Brings Launch from Init to the state under test, by messages or by a direct call.
    std::function<void()> enter;
    GameplayState state;
  };
  auto playAWhile = [this] {
    Post(SendType::Play);
    host.step(12);
  };
  const Case cases[] = {
      {"waiting for the play button", [] {}, GameplayState::Init},
      {"won",
       [&] {
         playAWhile();
         Post(SendType::Win);
       },
       GameplayState::Win},
      {"lost",
       [&] {
         playAWhile();
         Post(SendType::Lose);
       },
       GameplayState::Lose},
      {"half-time",
       [&] {
         playAWhile();
         launch()->HalfTime();
       },
       GameplayState::HalfTime},
      {"revived",
       [&] {
         playAWhile();
         Post(SendType::Lose);
         Post(SendType::Continue);
       },
       GameplayState::Init},
  };
  host.step();  // the opening sequence
  for (const Case& c : cases) {
    // Starts every case from the same state, whatever the case before it left behind.
    Post(SendType::Init);
    c.enter();
    EXPECT_EQ(launch()->gameState, c.state) << c.name;
    const float frozenAt = clock()->_timeCount;
    // One second, time for about 50 physics steps, so a clock that still ran would show clearly.
    host.step(60);
    EXPECT_EQ(clock()->_timeCount, frozenAt) << c.name;

    // No handler looks at the state it leaves: Play always resumes the world.
    Post(SendType::Play);
    EXPECT_EQ(launch()->gameState, GameplayState::Play) << c.name;
    // Six frames are 0.1 s, about five physics steps; a single frame might run none.
    host.step(6);
    EXPECT_GT(clock()->_timeCount, frozenAt) << c.name;
  }
}

TEST_F(LaunchTest, HalfTimeFreezesTheClockAndContinueGameResumesIt) {
  StartMatch();
  host.step(30);
  launch()->HalfTime();
  EXPECT_EQ(launch()->gameState, GameplayState::HalfTime);
  const float atBreak = clock()->_timeCount;
  host.step(120);
  EXPECT_EQ(clock()->_timeCount, atBreak);

  launch()->ContinueGame();
  EXPECT_EQ(launch()->gameState, GameplayState::Play);
  // Read after the break, so that only the steps since resuming are compared with the clock's
  // gain.
  const float fixedBefore = engine::Time::fixedTime();
  host.step(30);
  EXPECT_NEAR(clock()->_timeCount - atBreak, 0.02f * static_cast<float>(StepsSince(fixedBefore)), 1e-5f);
  EXPECT_GT(clock()->_timeCount, atBreak);
}

TEST_F(LaunchTest, InitAndContinueClearTheOutcomeFlags) {
  StartMatch();
  // The flags are set by hand, so the check does not depend on how a match would have set them.
  // The second round starts from Init, so clearing must happen even without a change of state.
  for (SendType kind : {SendType::Init, SendType::Continue}) {
    launch()->isLose = true;
    launch()->isWin = true;
    Post(kind);
    EXPECT_FALSE(launch()->isLose) << SendTypeName(kind);
    EXPECT_FALSE(launch()->isWin) << SendTypeName(kind);
    EXPECT_EQ(launch()->gameState, GameplayState::Init) << SendTypeName(kind);
  }
}

// The match is three steps long and one frame runs five, so the win falls in the middle of a frame
// with two steps still to come. Those two must neither advance the clock nor send Win again.
TEST_F(LaunchTest, AWinSentInsideAPhysicsStepStopsTheClockAtOnce) {
  host.step();
  clock()->_duration = TimeAfter(3);
  test::BusProbe win{"win"};
  GameplayState stateInsideSend = GameplayState::Play;
  win.onHear = [&](const MsgArgs&) { stateInsideSend = launch()->gameState; };
  // Registered after the opening, so Launch's own Win handler is already in the list. The probe
  // must then find the state changed while the message is still being delivered.
  win.listen(SendType::Win);
  Post(SendType::Play);

  // Six times faster: one frame runs five physics steps, so a late state change would let the
  // clock run on and send Win again within the same frame.
  engine::Time::setTimeScale(6);
  // At scale 6 a frame of 1/60 s covers 0.1 s of scaled time, which is five steps of 0.02 s.
  const float fixedBefore = engine::Time::fixedTime();
  host.step();
  ASSERT_EQ(StepsSince(fixedBefore), 5);
  EXPECT_EQ(win.heard, 1);
  EXPECT_EQ(stateInsideSend, GameplayState::Win);
  EXPECT_EQ(launch()->gameState, GameplayState::Win);
  EXPECT_EQ(clock()->_timeCount, TimeAfter(3));

  host.step(30);
  EXPECT_EQ(win.heard, 1);
  EXPECT_EQ(clock()->_timeCount, TimeAfter(3));
}

// Parses one JSON object per line. A malformed or blank line throws and so fails the test; a file
// that cannot be opened gives an empty list. Some tests read while the log is still open, so lines
// must reach the file as they are written.
std::vector<nlohmann::json> ReadEvents(const std::string& path) {
  std::vector<nlohmann::json> events;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
  return events;
}

std::vector<nlohmann::json> EventsOfKind(const std::string& path, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (nlohmann::json& e : ReadEvents(path)) {
    if (e["kind"] == kind) out.push_back(std::move(e));
  }
  return out;
}

TEST_F(LaunchTest, TheResultScreenFollowsAWinAfterOneSecondOfUnscaledTime) {
  test::TempDir dir;
  const std::string events = dir.str() + "/events.jsonl";
  ASSERT_TRUE(engine::EventLog::Open(events));
  StartMatch();
  host.step(10);
  engine::Time::setTimeScale(0);  // scaled time stands still; the switch must not wait for it
  // Taken from the unscaled clock, the one the event's "t" is compared with below.
  const float wonAt = engine::Time::unscaledTime();
  Post(SendType::Win);

  host.stepSeconds(0.9);
  EXPECT_TRUE(EventsOfKind(events, "result").empty());
  host.stepSeconds(0.2);
  std::vector<nlohmann::json> shown = EventsOfKind(events, "result");
  ASSERT_EQ(shown.size(), 1u);
  const double after = shown[0]["t"].get<double>() - wonAt;
  EXPECT_GE(after, 1.0 - 1e-4);
  // The delay can only be noticed on a frame, so the switch may come up to one frame late, but
  // never early.
  EXPECT_LE(after, 1.0 + engine::HeadlessHost::kFrameSeconds + 1e-4);

  EXPECT_EQ(shown[0]["outcome"], "win");

  // The next match, begun from the result screen's home button, switches again, once.
  engine::Time::setTimeScale(1);
  UIWin::Instance()->Home();
  Post(SendType::Play);
  host.step(10);
  Post(SendType::Win);
  // Three seconds leave room for a duplicate switch to show. The file still holds the first
  // match's event, so one more makes two.
  host.stepSeconds(3);
  EXPECT_EQ(EventsOfKind(events, "result").size(), 2u);
}

TEST_F(LaunchTest, TheEventsFileRecordsBusSendsAndStateChanges) {
  test::TempDir dir;
  const std::string events = dir.str() + "/events.jsonl";
  // Opened before the first frame, so the Init sent by the opening is in the file too.
  ASSERT_TRUE(engine::EventLog::Open(events));

  StartMatch();
  Post(SendType::Lose);
  Post(SendType::Continue);
  Post(SendType::Play);
  // HalfTime and ContinueGame are direct calls: they give state lines with no bus line before
  // them. For the messages, the bus line comes first and the state change it causes follows.
  launch()->HalfTime();
  launch()->ContinueGame();
  Post(SendType::Win);
  engine::EventLog::Close();

  std::vector<std::string> seen;
  for (const nlohmann::json& e : ReadEvents(events)) {
    for (const char* field : {"frame", "t", "match_t", "kind"}) EXPECT_TRUE(e.contains(field)) << e.dump();
    if (e["kind"] == "bus") seen.push_back("bus " + e["msg"].get<std::string>());
    if (e["kind"] == "state") {
      seen.push_back("state " + e["from"].get<std::string>() + ">" + e["to"].get<std::string>());
    }
  }
  // The first Init finds Launch in Init already: no change, no state line.
  const std::vector<std::string> expected = {
      "bus Init",
      "bus Play",
      "state Init>Play",
      "bus Lose",
      "state Play>Lose",
      "bus Continue",
      "state Lose>Init",
      "bus Play",
      "state Init>Play",
      "state Play>HalfTime",
      "state HalfTime>Play",
      "bus Win",
      "state Play>Win",
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(LaunchTest, ASecondLaunchDestroysItselfAndTheFirstRunsTheOpeningAlone) {
  Launch* first = launch();
  // A weak handle, so it can be tested after the object is gone.
  engine::Weak<engine::GameObject> again = host.scene().createGameObject("Launch");
  again->addComponent<Launch>();
  test::BusProbe init{"init"};
  init.listen(SendType::Init);

  host.step(5);
  EXPECT_FALSE(again);
  EXPECT_EQ(launch(), first);
  EXPECT_TRUE(log.has(engine::LogLevel::Warning, "has instance destory Launch"));
  EXPECT_EQ(log.count("RefDataMgr Init Start!!!"), 1);
  EXPECT_EQ(init.heard, 1);
  EXPECT_EQ(Listed(SendType::Win), 1u);  // only Launch hears Win: the second one never registered
}

TEST_F(LaunchTest, LoadingTheMainSceneAgainKeepsLaunchAndReplacesTheControllers) {
  // Registers the fixture's own builder, so the load runs the same construction a second time over
  // a running match.
  engine::SceneManager::RegisterScene("Main", BuildMainScene);
  StartMatch();
  host.step(30);
  Launch* first = launch();
  // Weak handles tell the two fates apart: the old clock must expire, while the runner on Launch's
  // object must stay valid.
  engine::Weak<TimeCtrl> oldClock = clock();
  engine::Weak<CoDelegator> runner = CoDelegator::Instance();
  const size_t objectsBefore = host.scene().objectCount();
  const size_t initListenersBefore = Listed(SendType::Init);

  LoadSceneMgr::Instance().LoadScene("Main", true);
  // Gives the destroyed objects a frame to go before anything is counted.
  host.step();
  EXPECT_EQ(launch(), first);
  EXPECT_TRUE(runner);
  EXPECT_TRUE(log.has(engine::LogLevel::Warning, "has instance destory Launch"));
  EXPECT_FALSE(oldClock);
  for (const char* name : {"LevelCtrl", "SharkCtrl", "AICtrl", "TimeCtrl"}) {
    EXPECT_NE(host.scene().find(name), nullptr) << name;
  }
  // The controllers were made anew and what survives loads (Launch, the pool, the UI root with
  // its windows, the service registry) stayed, its second copies having removed themselves.
  EXPECT_EQ(host.scene().objectCount(), objectsBefore);
  EXPECT_EQ(log.count("has instance destory"), 2);  // the second Launch and its runner

  // The new scene's clock hears the next match's Init; Launch still hears it once.
  clock()->_timeCount = 9;
  Post(SendType::Init);
  EXPECT_EQ(clock()->_timeCount, 0);
  EXPECT_EQ(launch()->gameState, GameplayState::Init);
  // An equal count means the old controllers' callbacks left the bus as the new ones joined it.
  EXPECT_EQ(Listed(SendType::Init), initListenersBefore);
}

TEST_F(LaunchTest, DestroyingTheSceneRemovesEveryCallbackItRegistered) {
  host.step();
  // The roots are gathered before any is destroyed, so the walk does not depend on a list that is
  // being changed.
  std::vector<engine::GameObject*> roots;
  for (engine::Transform* root : host.scene().roots()) roots.push_back(&root->gameObject());
  for (engine::GameObject* go : roots) engine::Destroy(go);
  host.step();
  ASSERT_EQ(host.scene().objectCount(), 0u);

  // The bus is a singleton and outlives the scene. A callback left here would still point at a
  // destroyed object and be called by the sends below.
  for (const auto& [kind, list] : Send::Instance().broadcastTable) {
    EXPECT_TRUE(list.empty()) << SendTypeName(kind) << " still has " << list.size();
  }
  for (SendType kind : kLaunchKinds) Post(kind);  // reaches nobody
}

}  // namespace
