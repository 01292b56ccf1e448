#include "game/screens/UIIngame.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"
#include "game/ads/AdCtrl.h"
#include "game/screens/MarkerLayer.h"
#include "game/screens/RankUIProxy.h"
#include "game/screens/RevivePanelProxy.h"
#include "game/shell/Launch.h"
#include "game/shell/Send.h"
#include "game/shell/WindowMgr.h"
#include "game/world/sharks/RankCtrl.h"

using engine::RectTransform;
using engine::Tweens;
using engine::UITweens;
using engine::Vector3;

namespace {

// The extra player row sits in this panel of the right edge.
constexpr size_t kExtraPanel = 3;
constexpr float kHalfTimeHiddenX = -350;
constexpr float kHalfTimeShownX = -50;

template <class T>
void SetActive(const engine::Weak<T>& widget, bool on) {
  if (T* w = widget.get()) w->gameObject().setActive(on);
}

// Assigns only when the text differs, so that an unchanged label keeps its string.
void SetLabel(engine::Text* label, std::string_view text) {
  if (label && label->text != text) label->text.assign(text);
}

// "{0:00}:{1:00}" of a duration: whole minutes and the seconds part. The clock sums 0.02 s
// steps in floats, so 75 s left can read 74.99999; counting in whole milliseconds first keeps
// that at 01:15 instead of 01:14.
void SetClockText(engine::Text* label, float seconds) {
  if (!label) return;
  const long long ms = seconds > 0 ? std::llround(static_cast<double>(seconds) * 1000.0) : 0;
  fmt::memory_buffer text;
  fmt::format_to(std::back_inserter(text), "{:02}:{:02}", ms / 60000, ms / 1000 % 60);
  SetLabel(label, {text.data(), text.size()});
}

engine::Tween SlideX(RectTransform& rect, float x, float duration) {
  return UITweens::AnchoredPosition(rect, {x, rect.anchoredPosition.y}, duration).setUnscaled();
}

// The rank event follows every gain of every shark, with every record of the ranking: its rows
// are written straight as text (the same text as JSON values of them would give), and each
// shark's name is escaped once, not at every event.
void WriteRankEvent(const RankCtrl& rank) {
  struct Name {
    std::string raw, escaped;
  };
  static std::vector<Name> names;  // by the record's slot
  static std::string members;
  constexpr int kMostSlots = 4096;
  members.assign("\"rows\":[");
  bool first = true;
  for (const auto& entry : rank._Statistics) {
    const SharkStatistics* record = entry.get();
    if (!record) continue;
    if (!first) members += ',';
    first = false;
    members += "{\"name\":";
    if (record->slot >= 0 && record->slot < kMostSlots) {
      if (names.size() <= static_cast<size_t>(record->slot)) names.resize(static_cast<size_t>(record->slot) + 1);
      Name& name = names[static_cast<size_t>(record->slot)];
      if (name.escaped.empty() || name.raw != record->_Name) {
        name.raw = record->_Name;
        name.escaped.clear();
        engine::EventLog::AppendString(name.escaped, record->_Name);
      }
      members += name.escaped;
    } else {
      engine::EventLog::AppendString(members, record->_Name);
    }
    members += ",\"points\":";
    members += fmt::format_int(record->_Point).c_str();
    members += ",\"level\":";
    members += fmt::format_int(record->_Level).c_str();
    members += record->_IsAI() ? ",\"ai\":true,\"slot\":" : ",\"ai\":false,\"slot\":";
    members += fmt::format_int(record->slot).c_str();
    members += '}';
  }
  members += ']';
  engine::EventLog::WriteMembers("rank", members);
}

}  // namespace

void UIIngame::InitCtrl() {
  BaseWindowWrapper<UIIngame>::InitCtrl();
  if (engine::Button* play = _playBtn.get()) play->onClick.AddListener([this] { PlayOnClick(); });
  _rankCtrl = RankCtrl::Instance();
  _IsExtraRankOpen = true;
  Send::RegisterMsg(SendType::Lose, BroadcastCallBack(this, &UIIngame::Lose));
  Send::RegisterMsg(SendType::Continue, BroadcastCallBack(this, &UIIngame::Continue));

  if (_rightRect.size() <= kExtraPanel || _rightShowPos.size() <= kExtraPanel || _rightHidePos.size() <= kExtraPanel) {
    engine::Log::Error("UIIngame: _rightRect, _rightShowPos and _rightHidePos need four entries; the extra rank "
                       "row will not slide");
  }
  if (_leftShowPos.size() < _leftRect.size() || _leftHidePos.size() < _leftRect.size() ||
      _rightShowPos.size() < _rightRect.size() || _rightHidePos.size() < _rightRect.size()) {
    engine::Log::Error("UIIngame: a side panel has no show or hide position; it stays where it is");
  }
}

void UIIngame::onDestroy() {
  Send::UnregisterMsg(SendType::Lose, BroadcastCallBack(this, &UIIngame::Lose));
  Send::UnregisterMsg(SendType::Continue, BroadcastCallBack(this, &UIIngame::Continue));
  BaseWindowWrapper<UIIngame>::onDestroy();
}

void UIIngame::OnPreOpen() {
  BaseWindowWrapper<UIIngame>::OnPreOpen();
  SetActive(_halfTimeRect, false);
  WindowMgr::Instance().uiType = UIType::Ingame;
  SetActive(_playBtn, true);
  // The extra row of the last match would otherwise show its old place under the new ranking
  // until the player next drops below third.
  SetActive(_PlayerRankProxies, false);
  UpdateRank();
  InitLeft();
  LeftAnim();
  InitRight();
  RightAnim();
  SetKill(0);
  SetActive(_halfTimePanel, false);
  SetActive(_30sRemainPanel, false);
  SetActive(_30sRemainTxt, false);
  if (RevivePanelProxy* revive = _revive.get()) revive->Init();
}

engine::Transform& UIIngame::MarkerParent() {
  MarkerLayer* layer = _markerLayer.get();
  return layer ? layer->transform() : transform();
}

void UIIngame::SetTime(float time) { SetClockText(_timeTxt.get(), time); }

void UIIngame::Set3sRemaining(float time) {
  engine::Text* label = _30sRemainTxt.get();
  if (!label) return;
  if (!label->gameObject().activeSelf()) label->gameObject().setActive(true);
  SetClockText(label, time);
}

void UIIngame::SetKill(int kill) {
  engine::Text* label = _killTxt.get();
  if (!label) return;
  fmt::memory_buffer text;
  fmt::format_to(std::back_inserter(text), "Kills:{0}", kill);
  SetLabel(label, {text.data(), text.size()});
}

void UIIngame::PlayOnClick() {
  Send::SendMsg(SendType::Play, EmptyArgs());
  SetActive(_playBtn, false);
}

void UIIngame::UpdateRank() {
  // The HUD outlives a scene load, the ranking controller does not: take the new one then.
  if (!_rankCtrl) _rankCtrl = RankCtrl::Instance();
  RankCtrl* rank = _rankCtrl.get();
  rank->Sort();
  if (engine::EventLog::enabled()) WriteRankEvent(*rank);

  const int id = rank->PlayerIndex();
  RectTransform* extraPanel = _rightRect.size() > kExtraPanel ? _rightRect[kExtraPanel].get() : nullptr;
  const bool canSlide = extraPanel && _rightShowPos.size() > kExtraPanel && _rightHidePos.size() > kExtraPanel;
  if (id > 2) {
    if (!_IsExtraRankOpen) {
      _IsExtraRankOpen = true;
      hideTw.kill();
      if (canSlide) hideTw = SlideX(*extraPanel, _rightShowPos[kExtraPanel], 0.1f);
    }
    if (RankUIProxy* row = _PlayerRankProxies.get()) {
      row->gameObject().setActive(true);
      if (const SharkStatistics* player = rank->_PlayerStatistic.get()) row->SetText(*player, id);
    }
  } else if (_IsExtraRankOpen) {
    // Only the panel slides out: the row keeps its last text for the next slide in.
    hideTw.kill();
    if (canSlide) hideTw = SlideX(*extraPanel, _rightHidePos[kExtraPanel], 0.1f);
    _IsExtraRankOpen = false;
  }

  // While a match is being set up the list fills one shark at a time: rows without a record
  // keep their text until the list is full.
  for (size_t i = 0; i < _rankUIProxies.size() && i < rank->_Statistics.size(); ++i) {
    RankUIProxy* row = _rankUIProxies[i].get();
    const SharkStatistics* record = rank->_Statistics[i].get();
    if (row && record) row->SetText(*record, static_cast<int>(i));
  }
}

void UIIngame::InitLeft() {
  for (size_t i = 0; i < _leftRect.size() && i < _leftHidePos.size(); ++i) {
    if (RectTransform* rect = _leftRect[i].get()) rect->anchoredPosition.x = _leftHidePos[i];
  }
}

void UIIngame::LeftAnim() {
  for (size_t i = 0; i < _leftRect.size() && i < _leftShowPos.size(); ++i) {
    if (RectTransform* rect = _leftRect[i].get()) {
      SlideX(*rect, _leftShowPos[i], 0.1f).setDelay(static_cast<float>(i) * 0.1f);
    }
  }
}

void UIIngame::InitRight() {
  for (size_t i = 0; i < _rightRect.size() && i < _rightHidePos.size(); ++i) {
    if (RectTransform* rect = _rightRect[i].get()) rect->anchoredPosition.x = _rightHidePos[i];
  }
}

void UIIngame::RightAnim() {
  for (size_t i = 0; i < _rightRect.size() && i < _rightShowPos.size(); ++i) {
    if (RectTransform* rect = _rightRect[i].get()) {
      SlideX(*rect, _rightShowPos[i], 0.1f).setDelay(static_cast<float>(i) * 0.1f);
    }
  }
}

void UIIngame::ShowPrepareHalfTime() {
  if (RectTransform* rect = _halfTimeRect.get()) {
    rect->anchoredPosition.x = kHalfTimeHiddenX;
    rect->gameObject().setActive(true);
    SlideX(*rect, kHalfTimeShownX, 0.1f);
  }
  ToValue = 5;
  SetLabel(_halfTimePrepareTxt.get(), "5");
  halfTimeTw.kill();
  halfTimeTw = Tweens::To([this] { return ToValue; }, [this](float v) { ToValue = v; }, 0, 5)
                   .setUnscaled()
                   .setTarget(this)
                   .onUpdate([this, next = 4]() mutable {
                     if (ToValue <= static_cast<float>(next)) {
                       SetLabel(_halfTimePrepareTxt.get(), std::to_string(next));
                       --next;
                     }
                   })
                   .onComplete([this] { StartHalfTimeBreak(); });
}

void UIIngame::StartHalfTimeBreak() {
  SetLabel(_halfTimePrepareTxt.get(), "0");
  if (RectTransform* rect = _halfTimeRect.get()) SlideX(*rect, kHalfTimeHiddenX, 0.1f);
  if (RectTransform* panel = _halfTimePanel.get()) {
    panel->setLocalScale(Vector3::zero());
    panel->gameObject().setActive(true);
    Tweens::Scale(*panel, Vector3::one(), 0.2f).setUnscaled();
  }
  Launch::Instance()->HalfTime();

  // The ad controller keeps the close continuation for later interstitials too (and a ready
  // ad that fails to show may report both ways), so the break ends at most once per countdown:
  // a continuation resumes only the break it was made for, and only while it is not resumed.
  const uint32_t breakNumber = ++_halfTimeBreaks;
  _halfTimeBreakResumed = false;
  auto resume = [this, breakNumber] {
    if (breakNumber != _halfTimeBreaks || _halfTimeBreakResumed) return;
    _halfTimeBreakResumed = true;
    Tweens::DelayedCall(1.0f, [this] {
      if (RectTransform* panel = _halfTimePanel.get()) Tweens::Scale(*panel, Vector3::zero(), 0.2f).setUnscaled();
      Launch::Instance()->ContinueGame();
    }).setTarget(this);
  };
  AdCtrl::Instance()->ShowInterstitial(resume, resume);
}

void UIIngame::Show30sRemain() {
  RectTransform* panel = _30sRemainPanel.get();
  if (!panel) return;
  panel->setLocalScale(Vector3::zero());
  panel->gameObject().setActive(true);
  Tweens::Scale(*panel, Vector3::one(), 0.1f).setUnscaled();
  Tweens::DelayedCall(2.0f, [this] { SetActive(_30sRemainPanel, false); }).setTarget(this);
}

void UIIngame::Lose(const MsgArgs&) {
  // No break follows in this match: the countdown panel stays where it is until the next opening.
  halfTimeTw.kill(false);
  if (RevivePanelProxy* revive = _revive.get()) revive->Show();
}

void UIIngame::Continue(const MsgArgs&) {
  // A kill cancelled the countdown for this match; after the revive its box would stay frozen
  // on its last digit to the end.
  SetActive(_halfTimeRect, false);
}
