/*
 * Loads a scene either directly or through a task that sends the progress once per frame.
 */
#include "game/shell/LoadSceneMgr.h"

#include "engine/core/SceneManager.h"
#include "game/shell/CoDelegator.h"
#include "game/shell/Send.h"

void LoadSceneMgr::LoadScene(const std::string& sceneName, bool syn) {
  if (syn) {
    engine::SceneManager::LoadScene(sceneName);
  } else {
    CoDelegator::Coroutine(LoadSceneAsync(sceneName), "LoadSceneAsync");
  }
}

// Takes the name by value because the task outlives the call that started it.
engine::Routine LoadSceneMgr::LoadSceneAsync(std::string sceneName) {
  auto op = engine::SceneManager::LoadSceneAsync(sceneName);
  // Only values below 1 are sent; completion itself is not announced here.
  while (op->progress < 1) {
    Send::SendMsg(SendType::LoadingProgress, MsgArgs{op->progress});
    co_await engine::NextFrame{};
  }
}
