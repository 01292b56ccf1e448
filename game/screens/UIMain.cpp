#include "game/screens/UIMain.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/IdleWait.h"
#include "engine/platform/Input.h"
#include "engine/platform/Replay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"
#include "game/data/FileHelper.h"
#include "game/data/SongCtrl.h"
#include "game/screens/UIIngame.h"
#include "game/shell/CoDelegator.h"
#include "game/shell/LocalSave.h"
#include "game/shell/WindowMgr.h"

bool UIMain::_IsSoundOn() { return LocalSave::GetInt(soundKey, 1) > 0; }
void UIMain::Set_IsSoundOn(bool on) { LocalSave::SetInt(soundKey, on ? 1 : 0); }
bool UIMain::_IsVibrateOn() { return LocalSave::GetInt(vibrateKey, 1) > 0; }
void UIMain::Set_IsVibrateOn(bool on) {
  LocalSave::SetInt(vibrateKey, on ? 1 : 0);
  engine::Haptics::SetEnabled(on);
}
std::string UIMain::_Name() { return LocalSave::GetString(nameKey, defaultname); }
void UIMain::Set_Name(const std::string& name) { LocalSave::SetString(nameKey, name); }

void UIMain::InitCtrl() {
  BaseWindowWrapper<UIMain>::InitCtrl();
  engine::Haptics::SetEnabled(LocalSave::GetInt(vibrateKey, 1) > 0);
  auto bind = [this](engine::Weak<engine::Button>& button, void (UIMain::*handler)()) {
    if (engine::Button* b = button.get()) b->onClick.AddListener([this, handler] { (this->*handler)(); });
  };
  bind(_playBtn, &UIMain::PlayBtn);
  bind(_settingBtn, &UIMain::SettingBtn);
  bind(_vibrateBtn, &UIMain::VibrateBtn);
  bind(_soundBtn, &UIMain::SoundBtn);
  bind(_closePopupBtn, &UIMain::ClosePopup);
  if (engine::Button* b = _quitBtn.get()) b->onClick.AddListener([] { engine::Application::Quit(); });
  if (engine::Button* b = _stayBtn.get()) b->onClick.AddListener([this] { Back(); });
  if (engine::InputField* field = _nameInput.get()) {
    field->onValueChanged.AddListener([this](const std::string& text) { NameInput(text); });
  }
}

void UIMain::OnPreOpen() {
  BaseWindowWrapper<UIMain>::OnPreOpen();
  if (engine::RectTransform* panel = _settingPanel.get()) {
    panel->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, hideHeight);
  }
  _isSettingOpen = false;
  ShowSettingSprites();
  if (engine::InputField* field = _nameInput.get()) field->setText(_Name());
  if (engine::RectTransform* p = _loadingPanel.get()) p->gameObject().setActive(false);
  if (engine::RectTransform* p = _popupPanel.get()) p->gameObject().setActive(false);
  _isPopupOpen = false;
  if (engine::RectTransform* p = _quitPanel.get()) p->gameObject().setActive(false);
  // Whatever play sequence was under way when the screen closed no longer counts.
  busy_ = false;
  ++attempt_;
}

void UIMain::ShowSettingSprites() {
  auto show = [](engine::Weak<engine::Button>& button, const std::vector<std::shared_ptr<const engine::Sprite>>& sprites,
                 bool on) {
    engine::Button* b = button.get();
    auto* image = b ? dynamic_cast<engine::Image*>(b->targetGraphic.get()) : nullptr;
    if (image && sprites.size() >= 2) image->sprite = sprites[on ? 0 : 1];
  };
  show(_soundBtn, _soundSprites, LocalSave::GetInt(soundKey, 1) >= 1);
  show(_vibrateBtn, _vibrateSprites, LocalSave::GetInt(vibrateKey, 1) >= 1);
}

void UIMain::NameInput(const std::string& text) { Set_Name(text); }

void UIMain::SettingBtn() {
  _settingTw.kill();
  engine::RectTransform* panel = _settingPanel.get();
  if (!panel) return;
  float target = _isSettingOpen ? hideHeight : showHeight;
  _isSettingOpen = !_isSettingOpen;
  // The size delta that gives the target height with the panel's anchors.
  engine::RectTransform::Rect current = panel->rect();
  float deltaY = panel->sizeDelta.y + (target - current.height);
  _settingTw = engine::UITweens::SizeDelta(*panel, {panel->sizeDelta.x, deltaY}, 0.1f).setUnscaled();
}

void UIMain::SoundBtn() {
  bool wasOn = LocalSave::GetInt(soundKey, 1) > 0;
  LocalSave::SetInt(soundKey, wasOn ? 0 : 1);
  ShowSettingSprites();
}

void UIMain::VibrateBtn() {
  bool wasOn = LocalSave::GetInt(vibrateKey, 1) > 0;
  Set_IsVibrateOn(!wasOn);
  ShowSettingSprites();
}

void UIMain::ClosePopup() {
  if (engine::RectTransform* p = _popupPanel.get()) p->gameObject().setActive(false);
  _isPopupOpen = false;
  engine::Engine::Get().eventSystem().selectDefaultIn(transform());  // back on play
}

bool UIMain::IsQuitAsked() const {
  const engine::RectTransform* p = _quitPanel.get();
  return p && p->gameObject().activeSelf();
}

void UIMain::Back() {
  engine::EventSystem& events = engine::Engine::Get().eventSystem();
  if (_isPopupOpen) {
    ClosePopup();
  } else if (IsQuitAsked()) {
    _quitPanel.get()->gameObject().setActive(false);
    events.selectDefaultIn(transform());
  } else if (_isSettingOpen) {
    SettingBtn();
    if (engine::Button* b = _settingBtn.get()) events.setSelected(b);
  } else if (engine::RectTransform* p = _quitPanel.get()) {
    p->gameObject().setActive(true);
    events.selectDefaultIn(*p);  // "Stay": a second press of Return does not quit by surprise
  } else {
    engine::Application::Quit();  // a template without the question: back leaves, as before
  }
}

void UIMain::PlayBtn() {
  // A press while the song is being fetched or a retry waits changes nothing: starting over
  // each time would fetch again and again without ever finishing.
  if (busy_) return;
  busy_ = true;
  if (engine::RectTransform* p = _loadingPanel.get()) p->gameObject().setActive(true);
  const RetryBackoff::Clock::duration wait = backoff_.Wait();
  if (wait > RetryBackoff::Clock::duration::zero()) {
    // After a failure the next try waits its turn, however often play is pressed meanwhile.
    retryAt_ = RetryBackoff::Clock::now() + wait;
    CoDelegator::Coroutine(RetryAfter(*retryAt_, attempt_));
    return;
  }
  StartPlaySequence();
}

engine::Routine UIMain::RetryAfter(RetryBackoff::Clock::time_point at, int attempt) {
  // The turn comes by the wall clock; a replay takes it on the frame the recorded run did.
  const uint32_t turn = engine::Replay::NextId(engine::ReplayChannel::WallClock);
  co_await engine::WaitUntil{[at, turn] {
    return engine::Replay::Settle(engine::ReplayChannel::WallClock, turn, RetryBackoff::Clock::now() >= at);
  }};
  if (attempt != attempt_ || !hasOpen) co_return;  // the screen was closed or opened anew meanwhile
  StartPlaySequence();
}

void UIMain::StartPlaySequence() {
  SongCtrl* songs = SongCtrl::Instance();
  const int index = songs->CurrentSongIndex();
  if (index < 0) {
    // A list without a usable song fails like a download: one line per try, the same delays
    // before the next, so a player (or a bot) pressing on cannot flood the log.
    engine::Log::Error("No songs in the song list");
    ++attempt_;
    ErrorDlSong();
    return;
  }
  dto_ = songs->_SongDTOs()[static_cast<size_t>(index)];
  retryAt_.reset();
  int attempt = ++attempt_;
  _CountSong = 0;
  if (engine::RectTransform* p = _loadingPanel.get()) p->gameObject().setActive(true);

  const std::string folder = engine::Application::persistentDataPath();
  for (int k = 1; k <= 5; ++k) {
    bool full = k == 5;
    std::string file = dto_->_name + (full ? "" : std::to_string(k)) + ".mp3";
    std::string local = (std::filesystem::path(folder) / file).string();
    if (std::filesystem::exists(local)) {
      SuccessDlSong();
      continue;
    }
    std::string remote = full ? dto_->_linkFull : fmt::format(fmt::runtime(dto_->_linkLayer), k);
    CoDelegator::Coroutine(FileHelper::GetSong(
        remote, local,
        [this, attempt] {
          if (attempt == attempt_) SuccessDlSong();
        },
        [this, attempt] {
          if (attempt == attempt_) ErrorDlSong();
        }));
  }
}

void UIMain::SuccessDlSong() {
  ++_CountSong;
  if (_CountSong < 5) return;
  _CountSong = 0;
  if (engine::RectTransform* p = _loadingPanel.get()) p->gameObject().setActive(false);
  LoadClips();
}

void UIMain::LoadClips() {
  int attempt = attempt_;
  std::shared_ptr<const SongDTO> dto = dto_;
  // The last match's song goes before this one decodes: holding both doubled the peak memory.
  SongCtrl::Instance()->_LayerClips.fill(nullptr);
  for (int id = 0; id <= 4; ++id) {
    std::string name = dto->_name + (id < 4 ? std::to_string(id + 1) : "");
    CoDelegator::Coroutine(FileHelper::LoadSong(
        name,
        [this, attempt, id](std::shared_ptr<const engine::AudioClip> clip) {
          if (attempt != attempt_) return;
          SongCtrl::Instance()->_LayerClips[static_cast<size_t>(id)] = std::move(clip);
          ++_CountSong;
          if (_CountSong > 4) ClipsLoaded();
        },
        [this, attempt] {
          if (attempt == attempt_) ErrorDlSong();
        }));
  }
}

void UIMain::ClipsLoaded() {
  // The layers join at layer 0's position: one of another length would play out of step (or
  // run out early). Such a file is set aside and fetched again on the next play.
  const auto& clips = SongCtrl::Instance()->_LayerClips;
  const float length0 = clips[0]->length();
  bool usable = true;
  for (size_t slot = 1; slot < 4; ++slot) {
    const float length = clips[slot]->length();
    if (std::abs(length - length0) <= kLayerLengthTolerance) continue;
    std::string path = (std::filesystem::path(engine::Application::persistentDataPath()) /
                        (dto_->_name + std::to_string(slot + 1) + ".mp3"))
                           .string();
    FileHelper::SetAside(path, fmt::format("Song layer {} is {:.2f} s long, layer 1 {:.2f} s", path, length, length0));
    usable = false;
  }
  if (!usable) {
    ErrorDlSong();
    return;
  }
  backoff_.Succeeded();
  busy_ = false;
  if (engine::RectTransform* p = _loadingPanel.get()) p->gameObject().setActive(false);
  WindowMgr::Instance().CloseWindow<UIMain>();
  WindowMgr::Instance().OpenWindow<UIIngame>();
}

void UIMain::ErrorDlSong() {
  // Once per attempt, however many of its files fail.
  if (failedAttempt_ != attempt_) {
    failedAttempt_ = attempt_;
    backoff_.Failed();
  }
  busy_ = false;
  if (_isPopupOpen) return;
  if (engine::RectTransform* p = _loadingPanel.get()) p->gameObject().setActive(false);
  if (engine::RectTransform* p = _popupPanel.get()) {
    p->gameObject().setActive(true);
    engine::Engine::Get().eventSystem().selectDefaultIn(*p);
  }
  _isPopupOpen = true;
  // A new press of play starts over; late answers of this attempt no longer count.
  ++attempt_;
}

void UIMain::lateUpdate() {
  // Back (Escape, a pad's B), late so that a pop-up window over this screen takes the press in
  // its update first; an input field that used the key to end its edit has taken it as well.
  if (hasOpen && engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
    engine::Input::ConsumeKeyDown(engine::KeyCode::Escape);
    Back();
  }
}

void UIMain::update() {
  // Fetching, or waiting for a retry's turn: nothing moves until a transfer does or the turn
  // comes, and a headless host may sleep until then instead of running frames.
  if (busy_ && hasOpen) engine::IdleWait::Request(retryAt_);
  engine::Text* progress = _progressText.get();
  engine::RectTransform* loading = _loadingPanel.get();
  if (!progress || !loading || !loading->gameObject().activeInHierarchy()) return;
  auto [received, expected] = FileHelper::DownloadProgress();
  int percent = expected > 0 ? static_cast<int>(received * 100 / expected) : -1;
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  progress->text = percent >= 0 ? fmt::format("{}%", percent) : std::string();
}
