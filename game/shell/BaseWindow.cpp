/*
 * Drives a window through its life: awake prepares the backdrop, controls and click sounds once,
 * then DoOpen and DoClose run the hooks and animations as often as the window is used. hasOpen
 * flips at the start of either sequence, so a repeated call does nothing, while OnOpen and OnClose
 * mark the end, after any animation. One tracked tween serves both directions, and starting either
 * animation kills the one before. Closing only disables the canvas and hides the mask, so the
 * window object stays for the next opening.
 */
#include "game/shell/BaseWindow.h"

#include "engine/core/Engine.h"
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

// Callers use the result without a null check, which is why a default component is added when the
// template lacks one. The weak cache spares later calls the lookup.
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

// The order matters to derived screens: InitCtrl runs after the backdrop exists but before canvas,
// canvasGroup and buttons are set, so an override cannot use those yet. Buttons are collected
// last, so the backdrop and any button InitCtrl creates get the click sound too.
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
        // Drops listeners the prefab may bring along, leaving the close as the backdrop's own
        // action.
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
  // Inactive ones too: a button shown later (the revive panel's home) clicks like the rest.
  gameObject().getComponentsInChildren<engine::Button>(found, true);
  for (engine::Button* b : found) {
    buttons.emplace_back(b);
    b->onClick.AddListener(&BaseWindow::PlayClickSound);
  }
}

void BaseWindow::PlayClickSound() {
  engine::AudioSource* source = SongCtrl::Instance()->_BtnSource();
  if (!source) return;
  // Read at every click, so a changed sound setting counts from the next click on.
  source->volume = UIMain::_IsSoundOn() ? 1.0f : 0.0f;
  source->Play();
}

void BaseWindow::OnOpen() {
  // Undoes the lock DoClose puts on the group; without it a reopened window would ignore input.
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
  // A close animation leaves the window at defaultPos, at scale 0 or at alpha 0. Resetting all
  // three lets it reopen visibly even when the open animation changes only one of them, or none.
  transform().setLocalPosition(info->openPos);
  transform().setLocalScale(Vector3::one());
  if (engine::CanvasGroup* g = canvasGroup.get()) g->alpha = 1;

  // Runs while the canvas is still disabled, so the content is filled in before it can be seen.
  OnPreOpen();
  InitMsg();
  if (engine::Canvas* c = canvas.get()) c->setEnabled(true);
  // Keys and pads start on the window's natural choice (its template marks it).
  engine::Engine::Get().eventSystem().selectDefaultIn(transform());
  PlayOpenAnimation();
  ShowMask();
}

void BaseWindow::PlayOpenAnimation() {
  // Stops a close animation still under way, which would otherwise go on to hide the window just
  // reopened.
  tweener.kill();
  OpenAnimType type = windowInfo()->animType;
  if (type == OpenAnimType::None || type == OpenAnimType::Custom) {
    OnOpen();
    if (type == OpenAnimType::None) {
      InitBtn();
    } else {
      engine::Log::Error("未实现");
    }
    return;
  }
  tweener = Animate(type, true).onComplete([this] {
    InitBtn();
    OnOpen();
  });
}

// Opening sets the start value first and then tweens to the shown one, for example alpha 0 to 1;
// closing by scale or alpha starts from the current value and goes to 0. The tweens run on
// unscaled time, so windows still move while game time is slowed or stopped.
engine::Tween BaseWindow::Animate(OpenAnimType type, bool opening) {
  WindowInfo* info = windowInfo();
  const float time = info->animTime;
  auto fade = [&] {
    engine::CanvasGroup* g = canvasGroup.get();
    if (opening) g->alpha = 0;
    return engine::UITweens::Fade(*g, opening ? 1.0f : 0.0f, time).setUnscaled();
  };
  auto scale = [&] {
    if (opening) transform().setLocalScale(Vector3::zero());
    return engine::Tweens::Scale(transform(), opening ? Vector3::one() : Vector3::zero(), time).setUnscaled();
  };
  switch (type) {
    case OpenAnimType::Position:
      transform().setLocalPosition(opening ? info->defaultPos : info->openPos);
      return engine::Tweens::MoveLocal(transform(), opening ? info->openPos : info->defaultPos, time).setUnscaled();
    case OpenAnimType::Scale:
      return scale();
    case OpenAnimType::Alpha:
      return fade();
    case OpenAnimType::ScaleAndAlpha:
      fade();
      return scale();  // the scale tween is the one that is tracked
    case OpenAnimType::None:
    case OpenAnimType::Custom:
      break;
  }
  return {};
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
  // Taking the mask out from below the window shifts the window down by one. With the mask at 2
  // and the window at 5, the target is 4 and the window ends at 5; with the mask at 7, the target
  // is 5 and the window moves to 6.
  if (m->transform().siblingIndex() < index) --index;
  m->transform().setSiblingIndex(index);
  m->setActive(true);
}

void BaseWindow::DoClose(bool needPlay) {
  if (!hasOpen) return;
  // Locks the buttons at once, so that none can be pressed during the close animation.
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
  tweener.kill();
  OpenAnimType type = windowInfo()->closeAnimType;
  if (type == OpenAnimType::None || type == OpenAnimType::Custom) {
    OnClose();
    if (type == OpenAnimType::Custom) engine::Log::Error("未实现");
    return;
  }
  tweener = Animate(type, false).onComplete([this] { OnClose(); });
}
