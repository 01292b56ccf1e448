#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "game/shell/ObjectInfo.h"
#include "game/shell/SingletonComponent.h"

namespace engine {
class GameObject;
class Template;
}  // namespace engine

/// Keeps one loaded template per key and recycles the objects made from it, so that after the
/// first match no arena object is created or destroyed again. A key is a resource path below
/// "Prefab/" ("Gameplay/Boid1"); every object the pool hands out carries its key as its name,
/// and Reclaim finds its record by that name. The pool never destroys objects and never shrinks.
class ObjectPool : public SingletonComponent<ObjectPool> {
 public:
  /// The pool, set by its creation hook; null until a pool exists. Used instead of the base's
  /// find-or-create accessor: the pool comes with the scene and is never made on demand.
  static inline engine::Weak<ObjectPool> Instance;

  // Lookups take a string_view without building a key: the maps compare transparently.
  template <class V>
  using Dic = std::map<std::string, V, std::less<>>;

  /// Objects of the self-managing variant, per key; an inactive one counts as free.
  Dic<std::vector<engine::Weak<engine::GameObject>>> autoDic;
  Dic<ObjectInfo> objectDic;
  /// Loaded templates per key; a failed load stays here as null and is not tried again.
  Dic<std::shared_ptr<const engine::Template>> prefabDic;
  Dic<std::shared_ptr<const engine::Material>> materialDic;
  /// Keyed pack + "/" + name.
  Dic<std::shared_ptr<const engine::Sprite>> spriteDic;

  /// The oldest free object of the key, or a new one under the pool's object, named after the
  /// key and not activated (a reused one is inactive, a new one has its template's active
  /// state). Null when the key's template is missing.
  [[nodiscard]] engine::GameObject* GetObj(std::string_view objName);
  /// Deactivates `go`, puts it under the pool's object and frees it for the key in its name.
  void Reclaim(engine::GameObject* go);
  /// Makes free objects of the key until it has made `count` in all, so that a match that
  /// later needs that many at once creates nothing while it runs.
  void Prewarm(std::string_view key, int count);
  /// The key's template, loaded on first use.
  [[nodiscard]] std::shared_ptr<const engine::Template> GetPrefab(std::string_view path);
  /// The first inactive object of the key, or a new inactive one; the caller activates it to
  /// use it and deactivates it to give it back. Null when the key's template is missing.
  [[nodiscard]] engine::GameObject* GetObjAuto(std::string_view path);
  [[nodiscard]] std::shared_ptr<const engine::Material> GetMaterial(std::string_view path);
  [[nodiscard]] std::shared_ptr<const engine::Sprite> GetSprite(std::string_view pack, std::string_view name);

 protected:
  /// Replaces the base's hook: the first pool stays for the whole run, a later one goes at once.
  void awake() override;

 private:
  ObjectInfo& InfoOf(std::string_view key);

  std::string spriteKey_;  // reused to build spriteDic keys without allocating on a hit
};
