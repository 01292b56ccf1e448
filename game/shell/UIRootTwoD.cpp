/*
 * Keeps one UI root across scene loads, places windows under its layer canvases and lends a single
 * pooled character to the screens. The first root to awake publishes itself in Instance and any
 * later one destroys itself. WindowMgr reads Instance when it makes a window, so a root has to be
 * awake before the first window is requested.
 */
#include "game/shell/UIRootTwoD.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/screens/UICharacterProxy.h"
#include "game/shell/ObjectPool.h"

void UIRootTwoD::awake() {
  if (Instance) {
    engine::Destroy(&gameObject());
    engine::Log::Warning(" UIRoot2D Already Awaked !!! ");
    return;
  }
  Instance = this;
  engine::KeepOnSceneLoad(&gameObject());
}

void UIRootTwoD::SortWindow(engine::Transform& winTransform, WindowType winType) {
  engine::GameObject* layer = nullptr;
  switch (winType) {
    case WindowType::Normal: layer = normalCanvas.get(); break;
    case WindowType::Modal: layer = modalCanvas.get(); break;
    case WindowType::Tips: layer = tipCanvas.get(); break;
    case WindowType::System: layer = systemCanvas.get(); break;
  }
  // Without a canvas for the layer, the window keeps its current parent.
  if (layer) winTransform.setParent(&layer->transform(), false);
}

void UIRootTwoD::DestroyFirstUI() {
  if (engine::GameObject* first = firstUI.get()) engine::Destroy(first);
}

void UIRootTwoD::SetCharacter(std::shared_ptr<UICharacterProxy>& cha) {
  if (!character) {
    ObjectPool* pool = ObjectPool::Instance.get();
    engine::GameObject* go = pool ? pool->GetObj("Character/UICharacter") : nullptr;
    if (!go) {
      engine::Log::Error("UIRootTwoD: no menu character (Prefab/Character/UICharacter)");
      cha = nullptr;
      return;
    }
    character = std::make_shared<UICharacterProxy>(go, engine::Vector3::zero());
  }
  // Every caller shares one object, so a new request also hides it for a screen still showing it.
  character->SetActive(false);
  cha = character;
}
