// Scene loads by name, at once or as a frame task reporting progress on the bus.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/core/SceneManager.h"
#include "game/shell/CoDelegator.h"
#include "game/shell/LoadSceneMgr.h"
#include "game/support/BusProbe.h"
#include "support/TestHost.h"

namespace {

// Registers a scene that holds a single object named after it, so finding "Arena" proves the load
// has run and not finding it proves it is still pending.
class LoadSceneMgrTest : public testing::Test {
 protected:
  LoadSceneMgrTest() {
    engine::SceneManager::RegisterScene("Arena", [](engine::Scene& s) { s.createGameObject("Arena"); });
  }
  ~LoadSceneMgrTest() override { engine::EventLog::Close(); }

  test::TestHost host;
  test::BusProbe progress{"progress"};
};

TEST_F(LoadSceneMgrTest, ASynchronousLoadReplacesTheSceneAtOnce) {
  host.scene().createGameObject("Old");
  LoadSceneMgr::Instance().LoadScene("Arena", true);
  // Checked before any frame: the new scene exists as soon as the call returns. The old object's
  // absence is checked only after a step.
  EXPECT_NE(host.scene().find("Arena"), nullptr);
  host.step();
  EXPECT_EQ(host.scene().find("Old"), nullptr);
  EXPECT_NE(host.scene().find("Arena"), nullptr);
}

TEST_F(LoadSceneMgrTest, AnAsynchronousLoadReportsItsProgressOnTheBusButNotInTheEventsFile) {
  test::TempDir dir;
  const std::string events = dir.str() + "/events.jsonl";
  ASSERT_TRUE(engine::EventLog::Open(events));
  // The runner's object survives the load, as the root's does in the game.
  engine::GameObject* root = host.scene().createGameObject("Root");
  engine::KeepOnSceneLoad(root);
  root->addComponent<CoDelegator>();

  std::vector<float> reported;
  progress.onHear = [&](const MsgArgs& objs) {
    // An ASSERT inside the lambda leaves only the lambda; the test itself goes on.
    ASSERT_EQ(objs.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<float>(objs[0]));
    reported.push_back(std::get<float>(objs[0]));
  };
  progress.listen(SendType::LoadingProgress);

  LoadSceneMgr::Instance().LoadScene("Arena", false);
  // Nothing may be loaded inside the call itself, as the work belongs to a frame task.
  EXPECT_EQ(host.scene().find("Arena"), nullptr);
  host.step(3);
  EXPECT_NE(host.scene().find("Arena"), nullptr);
  ASSERT_FALSE(reported.empty());
  // Progress stays below 1, so a listener cannot wait for a final 1.0 to learn that the load is
  // over.
  for (float p : reported) EXPECT_LT(p, 1.0f);
  const size_t sends = reported.size();
  host.step(3);
  EXPECT_EQ(reported.size(), sends);  // the task ended with the load

  engine::EventLog::Close();
  std::ifstream in(events);
  for (std::string line; std::getline(in, line);)
    EXPECT_EQ(line.find("LoadingProgress"), std::string::npos) << line;
}

}  // namespace
