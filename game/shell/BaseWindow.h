#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/shell/WindowTypes.h"

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class GameObject;
}  // namespace engine

class WindowInfo;

/// Base of every screen: runs the open and close sequences (with their animations) and calls
/// the hooks in a fixed order. At creation InitCtrl; at each opening OnPreOpen, InitMsg, then
/// OnOpen (at once or after the open animation, with InitBtn next to it); at each closing
/// ClearMsg, OnPreClose, then OnClose (at once or after the close animation). A screen that
/// overrides InitCtrl, OnPreOpen, OnOpen or OnClose calls the base version first.
class BaseWindow : public engine::Component {
 public:
  engine::Weak<engine::GameObject> emptyClose;
  engine::Weak<engine::GameObject> mask;
  engine::Weak<WindowInfo> m_windowInfo;
  bool hasOpen = false;
  engine::Tween tweener;
  engine::Weak<engine::CanvasGroup> canvasGroup;
  engine::Weak<engine::Canvas> canvas;
  std::vector<engine::Weak<engine::Button>> buttons;

  /// The window's settings (a default set, with an error line, when its template has none).
  WindowInfo* windowInfo();

  virtual void InitCtrl() {}
  virtual void DestroyUI() {}
  virtual void OnPreOpen() {}
  virtual void OnOpen();
  virtual void OnPreClose() {}
  virtual void OnClose();
  virtual void InitMsg() {}
  virtual void ClearMsg() {}
  virtual void InitBtn() {}
  virtual void CloseWindow();

  void DoOpen();
  void DoClose(bool needPlay);
  void OnDestory() { DestroyUI(); }

  /// The window's name in the manager: its class name.
  [[nodiscard]] std::string WindowName() const { return typeName(); }

 protected:
  void awake() override;

 private:
  void PlayOpenAnimation();
  void PlayCloseAnimation();
  /// The open (or close) tween of an animation kind; the tracked one for ScaleAndAlpha.
  engine::Tween Animate(OpenAnimType type, bool opening);
  void ShowMask();
  static void PlayClickSound();
};
