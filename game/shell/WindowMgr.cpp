/*
 * Builds windows by name and tracks which are open. OpenWindow and CloseWindow both go through
 * GetWindow, which consults allList and otherwise instantiates the template, keeps it inactive and
 * has the UI root place it. openList holds names in opening order, and CloseGroupWindow walks it
 * to clear a group before a new member opens.
 */
#include "game/shell/WindowMgr.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RunOutcome.h"
#include "game/shell/BaseWindow.h"
#include "game/shell/LocalAssetMgr.h"
#include "game/shell/UIRootTwoD.h"
#include "game/shell/WindowInfo.h"

BaseWindow* WindowMgr::GetWindow(const std::string& name) {
  // A hit ends the search even if its reference is null, so a window that failed or was since
  // destroyed is not rebuilt.
  if (auto it = allList.find(name); it != allList.end()) return it->second.get();

  BaseWindow* window = nullptr;
  std::shared_ptr<const engine::Template> prefab = LocalAssetMgr::Instance().Load_UI(name);
  if (!prefab) {
    engine::Log::Error(fmt::format("无法获得窗口{0}资源！", name));
    // The screens lead from one to the next: without this one the game would wait for ever.
    engine::RunOutcome::Fatal(fmt::format("The window template {} is missing or broken; the game cannot go on",
                                          "UI/UI_" + name));
  } else {
    engine::GameObject* go = engine::Instantiate(*prefab);
    go->name = "Win_" + name;
    go->setActive(false);
    window = go->getComponent<BaseWindow>();
    if (!window) {
      engine::Log::Error("预制上没有挂对应的脚本:" + name);
    } else if (UIRootTwoD* root = UIRootTwoD::Instance.get()) {
      root->SortWindow(go->transform(), window->windowInfo()->windowType);
    } else {
      engine::Log::Error("No UI root in the scene for window " + name);
    }
  }
  // A failed window is remembered as null so that it is not made again.
  allList[name] = window;
  return window;
}

void WindowMgr::OpenWindow(const std::string& name) {
  BaseWindow* window = GetWindow(name);
  if (!window) {
    engine::Log::Error("open window fail window is null " + name);
    return;
  }
  // Activation comes before the hasOpen test, so an open but inactive window is shown again
  // without a second DoOpen or openList entry.
  window->gameObject().setActive(true);
  if (window->hasOpen) return;
  int group = window->windowInfo()->group;
  // Group 0 means no group. This must run before the push below, or the new window would be closed
  // along with its group.
  if (group != 0) CloseGroupWindow(group);
  openList.push_back(name);
  window->transform().setAsLastSibling();
  window->DoOpen();
}

void WindowMgr::CloseWindow(const std::string& winName) {
  BaseWindow* window = GetWindow(winName);
  if (!window) {
    engine::Log::Error("open window fail window is null " + winName);
    return;
  }
  if (!window->hasOpen) return;
  if (auto it = std::find(openList.begin(), openList.end(), winName); it != openList.end()) openList.erase(it);
  window->DoClose(true);
}

void WindowMgr::CloseGroupWindow(int group) {
  // Closing a window can erase its name from openList, which would invalidate a loop over the list
  // itself.
  const std::vector<std::string> snapshot = openList;
  for (const std::string& name : snapshot) {
    BaseWindow* window = GetWindow(name);
    if (window && window->windowInfo()->group == group) window->CloseWindow();
  }
}
