#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/shell/BaseWindowWrapper.h"

namespace engine {
class Text;
}  // namespace engine

/// A loading overlay whose dots count ".", "..", "...", then start again, a step every 0.2 s.
class UILoading : public BaseWindowWrapper<UILoading> {
 public:
  static constexpr float dotInterval = 0.2f;

  engine::Weak<engine::Text> dotTxt;
  /// Runs endlessly while the window is open; only its updates matter, as the dots' clock.
  engine::Tween loadTweener;
  /// The value the ticker tweens.
  float ToValue = 0;
  std::string loadingBuilder;

  void InitCtrl() override;
  void OnOpen() override;
  void OnClose() override;

 private:
  void Tick();

  float accumulated_ = 0;
  int ticks_ = 0;
};
