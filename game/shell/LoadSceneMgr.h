#pragma once
#include <string>

#include "engine/tasks/Routine.h"
#include "game/shell/Singleton.h"

/// Loads scenes by name, at once or as a frame task that reports its progress on the bus.
class LoadSceneMgr : public Singleton<LoadSceneMgr> {
 public:
  void Init() {}
  void Clear() {}
  void LoadScene(const std::string& sceneName, bool syn);

 private:
  engine::Routine LoadSceneAsync(std::string sceneName);
};
