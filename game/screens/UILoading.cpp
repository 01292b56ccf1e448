#include "game/screens/UILoading.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"

void UILoading::InitCtrl() {
  BaseWindowWrapper<UILoading>::InitCtrl();
  engine::Transform* found = transform().find("loading/loadingTxt/dotTxt");
  dotTxt = found ? found->gameObject().getComponent<engine::Text>() : nullptr;
  if (!dotTxt) engine::Log::Error("UILoading: no text label at loading/loadingTxt/dotTxt");
}

void UILoading::OnOpen() {
  BaseWindowWrapper<UILoading>::OnOpen();
  accumulated_ = 0;
  ticks_ = 0;
  loadingBuilder.clear();
  if (engine::Text* t = dotTxt.get()) t->text.clear();
  loadTweener.kill();
  // Unscaled, like every window animation: the dots keep going while the game's time is stopped.
  loadTweener = engine::Tweens::To([this] { return ToValue; }, [this](float v) { ToValue = v; }, 1.0f, 1.0f)
                    .setLoops(-1, engine::LoopType::Restart)
                    .setUnscaled()
                    .setTarget(this)
                    .onUpdate([this] { Tick(); });
}

void UILoading::Tick() {
  accumulated_ += engine::Time::unscaledDeltaTime();
  // Twelve 1/60 s frames add up to a hair under 0.2 in floats; without the slack every step
  // would wait a thirteenth frame.
  if (accumulated_ < dotInterval - 1e-4f) return;
  accumulated_ = 0;
  ++ticks_;
  if (ticks_ % 4 == 0) {
    loadingBuilder.clear();
  } else {
    loadingBuilder += '.';
  }
  if (engine::Text* t = dotTxt.get()) t->text = loadingBuilder;
}

void UILoading::OnClose() {
  BaseWindowWrapper<UILoading>::OnClose();
  loadTweener.kill();
}
