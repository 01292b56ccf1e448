#pragma once
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/tasks/Routine.h"
#include "engine/tween/Tween.h"
#include "game/data/RetryBackoff.h"
#include "game/shell/BaseWindowWrapper.h"

namespace engine {
class Button;
class InputField;
class RectTransform;
class Text;
}  // namespace engine

struct SongDTO;

/// The first screen: nick name, a folding settings panel (sound, vibration) and play. Play
/// fetches the current song's five files when they are missing, loads them into the music
/// controller and opens the HUD.
class UIMain : public BaseWindowWrapper<UIMain> {
 public:
  float hideHeight = 120;
  float showHeight = 360;
  static constexpr const char* soundKey = "sound_key";
  static constexpr const char* vibrateKey = "vibrate_key";
  static constexpr const char* nameKey = "name_key";
  static constexpr const char* defaultname = "You";
  /// Seconds by which a layer may differ in length from layer 1 (encoders pad a little).
  static constexpr float kLayerLengthTolerance = 0.2f;

  engine::Weak<engine::Button> _playBtn, _settingBtn, _vibrateBtn, _soundBtn, _closePopupBtn;
  engine::Weak<engine::InputField> _nameInput;
  engine::Weak<engine::RectTransform> _settingPanel, _loadingPanel, _popupPanel;
  std::vector<std::shared_ptr<const engine::Sprite>> _soundSprites;
  std::vector<std::shared_ptr<const engine::Sprite>> _vibrateSprites;
  /// Shows the download progress on the loading overlay.
  engine::Weak<engine::Text> _progressText;
  /// Asks before Escape or a pad's B leaves the game; pointer and touch players never see it.
  engine::Weak<engine::RectTransform> _quitPanel;
  engine::Weak<engine::Button> _quitBtn, _stayBtn;
  engine::Tween _settingTw;
  bool _isSettingOpen = false;
  bool _isPopupOpen = false;
  int _CountSong = 0;

  [[nodiscard]] static bool _IsSoundOn();
  static void Set_IsSoundOn(bool on);
  [[nodiscard]] static bool _IsVibrateOn();
  static void Set_IsVibrateOn(bool on);
  [[nodiscard]] static std::string _Name();
  static void Set_Name(const std::string& name);

  void InitCtrl() override;
  void OnPreOpen() override;

  // Button handlers (public so that tests and the autoplay bot can read what a press does).
  void PlayBtn();
  void SettingBtn();
  void VibrateBtn();
  void SoundBtn();
  void ClosePopup();
  void NameInput(const std::string& text);
  void SuccessDlSong();
  void ErrorDlSong();
  /// Escape or a pad's B: closes the error pop-up or the quit question, folds the settings, and
  /// on the bare screen asks before quitting.
  void Back();
  [[nodiscard]] bool IsQuitAsked() const;

  /// Failed play sequences since the last one that opened the HUD.
  [[nodiscard]] int FailedAttempts() const noexcept { return backoff_.Failures(); }

 protected:
  void update() override;
  void lateUpdate() override;

 private:
  void ShowSettingSprites();
  /// Picks the current song and fetches what is missing of it, then loads it.
  void StartPlaySequence();
  engine::Routine RetryAfter(RetryBackoff::Clock::time_point at, int attempt);
  void LoadClips();
  void ClipsLoaded();

  std::shared_ptr<const SongDTO> dto_;
  // Every press of play starts a new attempt; callbacks of an earlier, failed attempt that
  // arrive late are ignored instead of being counted into the new one.
  int attempt_ = 0;
  // A failed attempt delays the next one (1 s, 2 s, 4 s ...), whoever presses play.
  RetryBackoff backoff_;
  // A play sequence (or its delayed retry) is under way.
  bool busy_ = false;
  // When the retry waiting its turn may start (the wall clock's), while one waits.
  std::optional<RetryBackoff::Clock::time_point> retryAt_;
  int failedAttempt_ = 0;
  int shownPercent_ = -2;
};
