/*
 * Maps scene names to builder functions and runs the chosen one on the engine's scene. A name must
 * be registered before it is loaded; an unknown one logs an error and leaves the scene untouched.
 * The asynchronous load defers the immediate one.
 */
#include "engine/core/SceneManager.h"

#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace engine {

namespace {
// Created on first use, so registering from another file's static initialiser works in any order.
std::map<std::string, SceneManager::Builder>& Builders() {
  static std::map<std::string, SceneManager::Builder> builders;
  return builders;
}
}  // namespace

void SceneManager::RegisterScene(const std::string& name, Builder builder) { Builders()[name] = std::move(builder); }

bool SceneManager::HasScene(const std::string& name) { return Builders().count(name) > 0; }

bool SceneManager::LoadScene(const std::string& name) {
  auto it = Builders().find(name);
  if (it == Builders().end()) {
    Log::Error("Scene not found: " + name);
    return false;
  }
  Scene& scene = Engine::Get().scene();
  // Only queues the old roots for destruction; they still exist while the builder runs.
  scene.unloadNonPersistent();
  it->second(scene);
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!HasScene(name)) {
    Log::Error("Scene not found: " + name);
    op->progress = 1;
    op->isDone = true;
    return op;
  }
  // Built from a delayed call so that the load never runs inside the caller's hook.
  Tweens::DelayedCall(0, [op, name] {
    LoadScene(name);
    op->progress = 1;
    op->isDone = true;
  });
  return op;
}

}  // namespace engine
