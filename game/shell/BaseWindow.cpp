#include "game/shell/BaseWindow.h"

#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UITweens.h"
#include "game/data/SongCtrl.h"
#include "game/screens/UIMain.h"
#include "game/shell/LocalAssetMgr.h"
#include "game/shell/Util.h"
#include "game/shell/WindowInfo.h"
#include "game/shell/WindowMgr.h"

using engine::Vector3;

WindowInfo* BaseWindow::windowInfo() {
  if (WindowInfo* info = m_windowInfo.get()) return info;
  WindowInfo* info = gameObject().getComponent<WindowInfo>();
  if (!info) {
    engine::Log::Error("Window " + WindowName() + " has no WindowInfo; using the defaults");
    info = gameObject().addComponent<WindowInfo>();
  }
  m_windowInfo = info;
  return info;
}

void BaseWindow::awake() {
  WindowInfo* info = windowInfo();
  if (info->closeOnEmpty && !emptyClose) {
    if (auto prefab = LocalAssetMgr::Instance().Load_UIPrefab("WindowClose")) {
      engine::GameObject* backdrop = engine::Instantiate(*prefab);
      backdrop->layer = gameObject().layer;
      backdrop->name = "EmptyClose";
      backdrop->transform().setParent(&transform(), false);
      backdrop->transform().setAsFirstSibling();  // behind the window's content
      if (auto* button = backdrop->getComponent<engine::Button>()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this] { CloseWindow(); });
      }
      emptyClose = backdrop;
    }
  }
  InitCtrl();
  canvas = gameObject().getComponent<engine::Canvas>();
  canvasGroup = Util::AddMissingComponent<engine::CanvasGroup>(&gameObject());

  std::vector<engine::Button*> found;
  gameObject().getComponentsInChildren<engine::Button>(found);
  for (engine::Button* b : found) {
    buttons.emplace_back(b);
    b->onClick.AddListener(&BaseWindow::PlayClickSound);
  }
}

void BaseWindow::PlayClickSound() {
  engine::AudioSource* source = SongCtrl::Instance()->_BtnSource();
  if (!source) return;
  source->volume = UIMain::_IsSoundOn() ? 1.0f : 0.0f;
  source->Play();
}

void BaseWindow::OnOpen() {
  if (engine::CanvasGroup* g = canvasGroup.get()) g->interactable = true;
}

void BaseWindow::OnClose() {
  if (engine::GameObject* m = mask.get()) m->setActive(false);
  if (engine::Canvas* c = canvas.get()) c->setEnabled(false);
}

void BaseWindow::CloseWindow() { WindowMgr::Instance().CloseWindow(WindowName()); }

void BaseWindow::DoOpen() {
  if (hasOpen) return;
  hasOpen = true;
  WindowInfo* info = windowInfo();
  transform().setLocalPosition(info->openPos);
  transform().setLocalScale(Vector3::one());
  if (engine::CanvasGroup* g = canvasGroup.get()) g->alpha = 1;

  OnPreOpen();
  InitMsg();
  if (engine::Canvas* c = canvas.get()) c->setEnabled(true);
  PlayOpenAnimation();
  ShowMask();
}

void BaseWindow::PlayOpenAnimation() {
  WindowInfo* info = windowInfo();
  tweener.kill();
  auto opened = [this] {
    InitBtn();
    OnOpen();
  };
  auto fadeIn = [this, info] {
    engine::CanvasGroup* g = canvasGroup.get();
    g->alpha = 0;
    return engine::UITweens::Fade(*g, 1, info->animTime).setUnscaled();
  };
  auto growIn = [this, info] {
    transform().setLocalScale(Vector3::zero());
    return engine::Tweens::Scale(transform(), Vector3::one(), info->animTime).setUnscaled();
  };
  switch (info->animType) {
    case OpenAnimType::None:
      OnOpen();
      InitBtn();
      break;
    case OpenAnimType::Position:
      transform().setLocalPosition(info->defaultPos);
      tweener = engine::Tweens::MoveLocal(transform(), info->openPos, info->animTime).setUnscaled().onComplete(opened);
      break;
    case OpenAnimType::Scale:
      tweener = growIn().onComplete(opened);
      break;
    case OpenAnimType::Alpha:
      tweener = fadeIn().onComplete(opened);
      break;
    case OpenAnimType::ScaleAndAlpha:
      fadeIn();
      tweener = growIn().onComplete(opened);
      break;
    case OpenAnimType::Custom:
      OnOpen();
      engine::Log::Error("未实现");
      break;
  }
}

void BaseWindow::ShowMask() {
  if (!windowInfo()->mask) return;
  if (!mask) {
    auto prefab = LocalAssetMgr::Instance().Load_UIPrefab("WindowMask");
    if (!prefab) return;
    engine::GameObject* m = engine::Instantiate(*prefab);
    m->layer = gameObject().layer;
    m->name = "Mask";
    m->transform().setParent(transform().parent(), false);
    mask = m;
  }
  engine::GameObject* m = mask.get();
  // Directly behind the window: the mask takes the window's place and the window moves up one.
  int index = transform().siblingIndex();
  if (m->transform().siblingIndex() < index) --index;
  m->transform().setSiblingIndex(index);
  m->setActive(true);
}

void BaseWindow::DoClose(bool needPlay) {
  if (!hasOpen) return;
  if (engine::CanvasGroup* g = canvasGroup.get()) g->interactable = false;
  hasOpen = false;
  ClearMsg();
  OnPreClose();
  if (!needPlay) {
    OnClose();
    return;
  }
  PlayCloseAnimation();
}

void BaseWindow::PlayCloseAnimation() {
  WindowInfo* info = windowInfo();
  tweener.kill();
  auto closed = [this] { OnClose(); };
  auto fadeOut = [this, info] { return engine::UITweens::Fade(*canvasGroup.get(), 0, info->animTime).setUnscaled(); };
  auto shrink = [this, info] {
    return engine::Tweens::Scale(transform(), Vector3::zero(), info->animTime).setUnscaled();
  };
  switch (info->closeAnimType) {
    case OpenAnimType::None:
      OnClose();
      break;
    case OpenAnimType::Position:
      transform().setLocalPosition(info->openPos);
      tweener = engine::Tweens::MoveLocal(transform(), info->defaultPos, info->animTime).setUnscaled().onComplete(closed);
      break;
    case OpenAnimType::Scale:
      tweener = shrink().onComplete(closed);
      break;
    case OpenAnimType::Alpha:
      tweener = fadeOut().onComplete(closed);
      break;
    case OpenAnimType::ScaleAndAlpha:
      fadeOut();
      tweener = shrink().onComplete(closed);
      break;
    case OpenAnimType::Custom:
      OnClose();
      engine::Log::Error("未实现");
      break;
  }
}
