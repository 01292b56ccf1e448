#pragma once
// The real scene with the HUD open for a match: seven ranking records of the test's own, the
// mediation stand-in on fixed latencies, and helpers to read widgets and step unscaled time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/RankUIProxy.h"
#include "game/screens/RevivePanelProxy.h"
#include "game/screens/UIIngame.h"
#include "game/screens/UIMain.h"
#include "game/shell/Launch.h"
#include "game/shell/MainScene.h"
#include "game/shell/WindowMgr.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkStatistics.h"
#include "sdk/mediation/Mediation.h"
#include "support/AdSettings.h"
#include "support/TestHost.h"

namespace test {

/// Every load fills after ten frames, nothing fails, ads are short and closed by the test.
inline sdk::mediation::SimulationSettings HudAdSettings() {
  sdk::mediation::SimulationSettings s = FixedAdSettings();
  s.autoComplete = false;
  return s;
}

class HudScene {
 public:
  explicit HudScene(const sdk::mediation::SimulationSettings& ads = HudAdSettings()) {
    engine::Preferences::Open(dir.str());
    engine::Application::setPersistentDataPath(dir.str());
    sdk::mediation::Mediation::Reset();
    sdk::mediation::Mediation::Configure(ads);
    host = std::make_unique<TestHost>();
    BuildMainScene(host->scene());
    host->step(3);  // the opening sequence: tables, the main screen, Init

    // Seven records of the test's own, the player's first, all at 0 points.
    RankCtrl* rank = RankCtrl::Instance();
    rank->_Statistics.clear();
    const char* names[] = {"You", "Bruce", "Mako", "Tiger", "Reef", "Nurse", "Lemon"};
    for (int i = 0; i < 7; ++i) {
      SharkStatistics* s = NewRecord(names[i], i > 0);
      s->slot = i;
      s->_NameColor = engine::Color::FromBytes(static_cast<uint8_t>(30 * i), 200, 100);
      rank->_Statistics.emplace_back(s);
    }
    player = rank->_Statistics[0].get();
    rank->_PlayerStatistic = player;

    WindowMgr::Instance().CloseWindow<UIMain>();
    WindowMgr::Instance().OpenWindow<UIIngame>();
    hud = UIIngame::Instance();
  }

  ~HudScene() {
    host.reset();
    sdk::mediation::Mediation::Reset();  // its handlers pointed into the scene just destroyed
    engine::AudioListener::pause = false;
    engine::Time::setTimeScale(1.0f);
    engine::Preferences::Close();
    engine::Application::setPersistentDataPath("");
  }

  SharkStatistics* NewRecord(const std::string& name, bool ai) {
    auto* s = host->scene().createGameObject(name)->addComponent<SharkStatistics>();
    s->_Name = name;
    s->_isAi = ai;
    return s;
  }

  /// An AI shark that has just eaten the player.
  AIProxy* Killer(const std::string& name, engine::Color color) {
    engine::GameObject* go = host->scene().createGameObject("AI " + name);
    SharkStatistics* s = go->addComponent<SharkStatistics>();
    s->_Name = name;
    s->_NameColor = color;
    AIProxy* ai = go->addComponent<AIProxy>();
    ai->_statictis = s;
    AICtrl::Instance()->_AIKillPlayer = ai;
    return ai;
  }

  /// Points of the records by name, then the HUD's re-sort.
  void Points(std::initializer_list<std::pair<const char*, int>> points) {
    for (auto [name, p] : points) {
      for (auto& s : RankCtrl::Instance()->_Statistics) {
        if (s->_Name == name) s->_Point = p;
      }
    }
    hud->UpdateRank();
  }

  /// Steps frames until `done` holds or `seconds` of unscaled time pass.
  template <class Pred>
  bool StepUntil(Pred done, double seconds = 10) {
    const double end = engine::Time::preciseUnscaledTime() + seconds;
    while (!done() && engine::Time::preciseUnscaledTime() < end) host->step();
    return done();
  }

  template <class T>
  static bool Shown(const engine::Weak<T>& w) {
    return w && w->gameObject().activeInHierarchy();
  }
  static std::string TextOf(const engine::Weak<RankUIProxy>& row) { return row->_rankTxt->text; }
  static float X(const engine::Weak<engine::RectTransform>& rect) { return rect->anchoredPosition.x; }

  TempDir dir;
  std::unique_ptr<TestHost> host;
  UIIngame* hud = nullptr;
  SharkStatistics* player = nullptr;
};

}  // namespace test
