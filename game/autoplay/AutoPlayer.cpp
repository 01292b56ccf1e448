#include "game/autoplay/AutoPlayer.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Trig.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/autoplay/MatchReport.h"
#include "game/data/SongCtrl.h"
#include "game/screens/RankUIProxy.h"
#include "game/screens/RevivePanelProxy.h"
#include "game/screens/UIIngame.h"
#include "game/screens/UIMain.h"
#include "game/screens/UIWin.h"
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/Launch.h"
#include "game/shell/Send.h"
#include "game/shell/WindowMgr.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/TimeCtrl.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/fish/PoisionBoidsManager.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// The bot's pointer, apart from the mouse (0) and fingers.
constexpr int kBotPointer = 9;

Vector2 XY(Vector3 v) { return {v.x, v.y}; }

Vector2 Rotated(Vector2 v, float radians) {
  const float c = engine::Trig::Cos(radians), s = engine::Trig::Sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The bot's own draws: a careless player's mistakes never move the world's random sequence.
engine::RandomStream& BotDraws() { return engine::Random::Stream("bot"); }

// A button that takes presses and has finished scaling in. Its scale is read against its
// canvas's, which shrinks everything on a small screen (0.42 at 800x600).
bool Visible(engine::Button* b) {
  if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) return false;
  engine::Canvas* canvas = b->gameObject().getComponentInParent<engine::Canvas>();
  if (canvas) canvas = canvas->rootCanvas();
  const float canvasScale = canvas ? canvas->scaleFactor() : 1.0f;
  return canvasScale > 0 && b->transform().lossyScale().x / canvasScale > 0.99f;
}

}  // namespace

void AutoPlayer::awake() { Send::RegisterMsg(SendType::Continue, BroadcastCallBack(this, &AutoPlayer::OnContinue)); }

void AutoPlayer::onDestroy() {
  Send::UnregisterMsg(SendType::Continue, BroadcastCallBack(this, &AutoPlayer::OnContinue));
}

// Counted when the revive is granted, not when its button is pressed: a press can end in no
// video, or in a video closed before the reward.
void AutoPlayer::OnContinue(const MsgArgs&) { ++revivesThisMatch_; }

bool AutoPlayer::IsOpen(const char* window) {
  auto& all = WindowMgr::Instance().allList;
  auto it = all.find(window);
  return it != all.end() && it->second && it->second->hasOpen;
}

void AutoPlayer::ApplySkill(const BotSkill& skill) {
  reactionSeconds = skill.reactionSeconds;
  steerSeconds = skill.steerSeconds;
  dangerRange = skill.dangerRange;
  aimNoise = skill.aimNoise;
  forgetChance = skill.forgetChance;
}

bool AutoPlayer::Press(engine::Button* button) {
  if (observeOnly || !Visible(button)) return false;
  double now = engine::Time::unscaledTime();
  if (waitingFor_.get() != button) {
    waitingFor_ = button;
    seenAt_ = now;
    return false;
  }
  if (now - seenAt_ < reactionSeconds) return false;
  auto* rt = dynamic_cast<engine::RectTransform*>(&button->transform());
  if (!rt) return false;
  releaseAt_ = rt->worldCenter();
  engine::Input::PushPointer({engine::PointerEvent::Type::Down, kBotPointer, releaseAt_});
  releasePending_ = true;
  // Look again after another reaction time: a press that did not land (covered, moving) is
  // retried then.
  seenAt_ = now;
  return true;
}

void AutoPlayer::update() {
  if (releasePending_) {
    engine::Input::PushPointer({engine::PointerEvent::Type::Up, kBotPointer, releaseAt_});
    releasePending_ = false;
    return;
  }
  Launch* launch = Launch::Instance();
  GameplayState state = launch ? launch->gameState : GameplayState::Init;
  if (state == GameplayState::Lose && !wasLose_) ++deathsThisMatch_;
  wasLose_ = state == GameplayState::Lose;

  if (IsOpen("UIWin")) {
    OnResultScreen();
    return;
  }
  resultTaken_ = false;
  if (IsOpen("UIIngame")) {
    UIIngame* hud = UIIngame::Instance();
    if (!hud) return;
    if (state == GameplayState::Play) {
      Steer();
      return;
    }
    if (state == GameplayState::Lose) {
      RevivePanelProxy* revive = hud->_revive.get();
      if (revive && Visible(revive->_reviveBtn.get())) {
        Press(revive->_reviveBtn.get());
      } else if (revive) {
        Press(revive->_homeBtn.get());
      }
      return;
    }
    Press(hud->_PlayBtn());
    return;
  }
  if (IsOpen("UIMain")) {
    UIMain* main = UIMain::Instance();
    if (!main || gaveUp_) return;
    if (engine::Application::isHeadless() && main->FailedAttempts() >= maxSongFailures) {
      gaveUp_ = true;
      if (SongCtrl::Instance()->CurrentSongIndex() < 0) {
        engine::Log::Error(fmt::format("Autoplay: the song list holds no usable song ({} tries); ending the run",
                                       main->FailedAttempts()));
      } else {
        engine::Log::Error(fmt::format("Autoplay: the song could not be fetched and loaded in {} tries; ending the run",
                                       main->FailedAttempts()));
      }
      engine::Engine::Get().requestQuit();
      return;
    }
    Press(main->_playBtn.get());
  }
}

void AutoPlayer::OnResultScreen() {
  if (!resultTaken_) {
    resultTaken_ = true;
    MatchResult r;
    Launch* launch = Launch::Instance();
    r.won = launch && launch->gameState == GameplayState::Win;
    RankCtrl* rank = RankCtrl::Instance();
    r.topThree = rank->IsPlayerOnTop();
    r.place = rank->PlayerIndex() + 1;
    r.revives = revivesThisMatch_;
    r.aiKills = deathsThisMatch_;
    int ais = 0;
    for (const auto& s : rank->_Statistics) {
      const SharkStatistics* record = s.get();
      if (!record) continue;
      if (record == rank->_PlayerStatistic.get()) {
        r.points = record->_Point;
        r.level = record->_Level;
      } else {
        r.aiMeanPoints += record->_Point;
        r.aiMeanLevel += record->_Level;
        ++ais;
      }
    }
    if (ais > 0) {
      r.aiMeanPoints /= ais;
      r.aiMeanLevel /= ais;
    }
    if (SharkProxy* shark = SharkCtrl::Instance()->_SharkProxy.get()) r.kills = shark->_Kill;
    results_.push_back(r);
    // For the memory benchmark, which reads it from the log: kept out of the events file and
    // the summary, which a seed must reproduce exactly.
    engine::Log::Info(fmt::format("Match {}: peak resident memory {:.1f} MB", results_.size(),
                                  engine::Application::TakePeakResidentMB()));
    if (engine::Application::isHeadless()) PrintResult(r);
    revivesThisMatch_ = 0;
    deathsThisMatch_ = 0;
    resultShownAt_ = engine::Time::unscaledTime();
  }
  // A player reads the ranking before going on (and a screenshot can catch it).
  if (engine::Time::unscaledTime() - resultShownAt_ < resultSeconds) return;
  if (maxMatches > 0 && static_cast<int>(results_.size()) >= maxMatches) {
    engine::Engine::Get().requestQuit();
    return;
  }
  if (UIWin* win = UIWin::Instance()) Press(win->_homeBtn.get());
}

void AutoPlayer::PrintResult(const MatchResult& r) const {
  std::string text = MatchSummaryLine(static_cast<int>(results_.size()), r) + "\n";
  const RankCtrl* rank = RankCtrl::Instance();
  for (size_t i = 0; i < rank->_Statistics.size() && i < RankUIProxy::order.size(); ++i) {
    const SharkStatistics* record = rank->_Statistics[i].get();
    if (!record) continue;
    text += "  " + fmt::format(fmt::runtime(RankUIProxy::formatStr), RankUIProxy::order[i], record->_Point,
                               record->_Name) + "\n";
  }
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

Vector2 AutoPlayer::SteeringDirection() const {
  SharkProxy* shark = SharkCtrl::Instance()->_SharkProxy.get();
  if (!shark || !shark->_Statistics()) return {};
  const SharkStatistics& me = *shark->_Statistics();
  Vector2 pos = XY(shark->transform().position());
  Vector2 steer;

  // Sharks: run from those that would eat us, go for those we out-point when they are close.
  float bestPrey = 1e9f;
  Vector2 prey;
  // With a kill margin a shark must out-point the other by that much to eat it; between the two
  // neither can, and the bot leaves such a rival alone. The player's bite comes first in a step,
  // so at a margin of 0 a tie is prey.
  for (AIProxy* ai : AICtrl::Instance()->_AIProxies) {
    if (!ai || ai->_IsDie || !ai->_Statictis()) continue;
    Vector2 d = XY(ai->transform().position()) - pos;
    float dist = d.magnitude();
    if (dist < 0.001f) continue;
    const int theirs = ai->_Statictis()->_Point;
    const int margin = ai->killMargin;
    const bool canEatMe = theirs >= me._Point + margin && me._Point < theirs + margin;
    if (!canEatMe && me._Point < theirs + margin) continue;  // neither can eat the other
    if (canEatMe) {
      // A careless bot overlooks a threat in range now and then (a draw only for those).
      const bool seen = dist < dangerRange && !(forgetChance > 0 && BotDraws().value() < forgetChance);
      if (seen) steer = steer - d * ((dangerRange - dist) / (dangerRange * dist) * 4.0f);
    } else if (dist < chaseRange && dist < bestPrey) {
      bestPrey = dist;
      prey = d;
    }
  }

  // Fish: the nearest ordinary one; poison fish close by push us away.
  float bestFish = 1e9f;
  Vector2 fish;
  LevelProxy* level = LevelCtrl::Instance()->_LevelProxy();
  if (level) {
    for (BoidsChunk* chunk : level->_ActiveBoidChunks) {
      for (BoidsManager* school : chunk->_BoidsManagers) {
        bool poison = dynamic_cast<PoisionBoidsManager*>(school) != nullptr;
        for (Boid* b : school->boids) {
          if (b->isDie || !school->InArena(b->position)) continue;  // out of reach past the edge
          Vector2 d = b->position - pos;
          float dist2 = d.sqrMagnitude();
          if (poison) {
            if (dist2 < 9 && dist2 > 1e-6f) steer = steer - d * (1.5f / dist2);
          } else if (dist2 < bestFish) {
            bestFish = dist2;
            fish = d;
          }
        }
      }
    }
  }
  if (bestPrey < 1e9f) {
    steer = steer + prey.normalized() * 1.5f;
  } else if (bestFish < 1e9f) {
    steer = steer + fish.normalized();
  }
  if (aimNoise > 0) steer = Rotated(steer, BotDraws().Range(-aimNoise, aimNoise));
  float len = steer.magnitude();
  return len > 1 ? steer / len : steer;
}

void AutoPlayer::Steer() {
  if (observeOnly) return;
  UIIngame* hud = UIIngame::Instance();
  engine::Joystick* stick = hud ? hud->_Joystick() : nullptr;
  if (!stick) return;
  const float now = TimeCtrl::Instance()->_timeCount;
  if (now < nextSteerAt_ - steerSeconds) nextSteerAt_ = now;  // a new match
  if (now >= nextSteerAt_) {
    steer_ = SteeringDirection();
    nextSteerAt_ = now + steerSeconds;
  }
  // Through the input, as keys or a pad would steer: a recording then holds the bot's steering
  // with the rest of the frame's input.
  engine::Input::FeedJoysticks(steer_);
}
