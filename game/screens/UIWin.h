#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "game/shell/BaseWindowWrapper.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class RankUIProxy;

/// The result screen: the final ranking, one row per place, and the way home. A top-three
/// finish moves the player on to the next song.
class UIWin : public BaseWindowWrapper<UIWin> {
 public:
  engine::Weak<engine::Button> _homeBtn;
  /// Hands the player the match's replay, where the host keeps one to hand (a page); beside
  /// the home button when shown, hidden otherwise.
  engine::Weak<engine::Button> _saveReplayBtn;
  engine::Weak<engine::Text> _saveReplayTxt;
  /// Says how the match ended: a win, a clock-out in another place, or being eaten.
  engine::Weak<engine::Text> _titleTxt;
  /// One row per place, first place first.
  std::vector<engine::Weak<RankUIProxy>> _rankUIs;

  void InitCtrl() override;
  void OnPreOpen() override;
  /// Back to the main screen with the match set up again.
  void Home();
  /// Downloads the replay of the run so far; the label says when it went.
  void SaveReplay();

 private:
  static void WriteResultEvent();
  void SetTitle();
  void ShowSaveReplay();
};
