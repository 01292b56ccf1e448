#pragma once
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/shell/Singleton.h"
#include "game/shell/WindowTypes.h"

class BaseWindow;

/// Creates each window on first request (from "UI/UI_" + class name), keeps it for the run,
/// opens and closes windows by class name, and keeps the windows of one group exclusive.
class WindowMgr : public Singleton<WindowMgr> {
 public:
  /// Every window asked for so far, by class name; a window that could not be made stays null.
  std::map<std::string, engine::Weak<BaseWindow>> allList;
  std::vector<std::string> openList;
  UIType uiType = UIType::Loading;

  template <class T>
  void OpenWindow() {
    OpenWindow(engine::ShortTypeName(typeid(T)));
  }
  template <class T>
  void CloseWindow() {
    CloseWindow(engine::ShortTypeName(typeid(T)));
  }
  void OpenWindow(const std::string& name);
  void CloseWindow(const std::string& winName);
  void CloseGroupWindow(int group);
  BaseWindow* GetWindow(const std::string& name);
};
