#pragma once
// The real main scene after its opening, with stored preferences in a temporary folder and a
// ranking the test writes itself, for the result screen and the smaller windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Preferences.h"
#include "game/shell/BaseWindow.h"
#include "game/shell/MainScene.h"
#include "game/shell/WindowMgr.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkStatistics.h"
#include "support/TestHost.h"

namespace test {

class ScreenSceneFixture : public ::testing::Test {
 protected:
  ScreenSceneFixture() {
    engine::Preferences::Open(dir.str());
    engine::Application::setPersistentDataPath(dir.str());
    engine::Application::setTargetFrameRate(-1);
    BuildMainScene(host.scene());
    host.step();  // the opening: main screen, first Init
  }
  ~ScreenSceneFixture() override {
    engine::Resources::SetOverrideFolder("");
    engine::Preferences::Close();
    engine::Application::setPersistentDataPath("");
  }

  /// Seven records, 120 points for the first place and 10 fewer for each next one; the player
  /// ("You") stands at `playerPlace` (from 0; -1 for nowhere), the others are "AI1", "AI2", ...
  void FillRanking(int playerPlace) {
    RankCtrl* rank = RankCtrl::Instance();
    rank->_Statistics.clear();
    rank->_PlayerStatistic = nullptr;
    int ai = 0;
    for (int place = 0; place < 7; ++place) {
      engine::GameObject* go = host.scene().createGameObject("Record");
      auto* record = go->addComponent<SharkStatistics>();
      record->_Point = 120 - 10 * place;
      record->_Level = 7 - place;
      const bool player = place == playerPlace;
      record->_isAi = !player;
      record->_Name = player ? "You" : "AI" + std::to_string(++ai);
      record->slot = player ? 0 : ai;
      record->_NameColor = player ? engine::Color(1, 0.88f, 0.3f) : engine::Color(0.4f, 0.8f, 1);
      rank->_Statistics.emplace_back(record);
      if (player) rank->_PlayerStatistic = record;
    }
  }

  /// Makes sure a HUD window exists to be closed. The scene's own HUD is used when the opening
  /// made it; otherwise a window without behaviour stands in under the HUD's name, so that the
  /// switch can be watched whatever state the HUD's own code is in.
  void EnsureHud() {
    if (WindowMgr::Instance().allList.count("UIIngame") && WindowMgr::Instance().allList["UIIngame"]) return;
    WindowMgr::Instance().allList.erase("UIIngame");
    std::filesystem::path file = overrides.path() / "UI/UI_UIIngame.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"({"template": {"name": "UIIngame", "layer": 5, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Canvas"}, {"type": "CanvasGroup"}, {"type": "WindowInfo"}, {"type": "UIName"}]}})";
    engine::Resources::SetOverrideFolder(overrides.str());
  }

  static BaseWindow* Window(const std::string& name) { return WindowMgr::Instance().GetWindow(name); }
  static bool IsOpen(const std::string& name) {
    BaseWindow* w = Window(name);
    return w && w->hasOpen;
  }

  TempDir dir;
  TempDir overrides;
  TestHost host;
};

}  // namespace test
