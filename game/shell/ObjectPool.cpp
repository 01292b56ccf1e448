/*
 * Recycles game objects and caches loaded assets by path. GetObj and Reclaim work as a pair over
 * the record of each key, with the object's name carrying the key between them. GetObjAuto is a
 * separate scheme with its own lists, where an object counts as free as soon as it is inactive and
 * is never handed back. Both create from the same template cache.
 */
#include "game/shell/ObjectPool.h"

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/shell/LocalAssetMgr.h"

void ObjectPool::awake() {
  // An instance whose object is on its way out counts as gone, as in the base class.
  ObjectPool* existing = Instance.get();
  // A second pool removes itself and leaves Instance alone, so the objects and caches of the first
  // stay in use.
  if (existing && existing != this && !existing->gameObject().destroying()) {
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
  engine::KeepOnSceneLoad(&gameObject());
}

ObjectInfo& ObjectPool::InfoOf(std::string_view key) {
  auto it = objectDic.find(key);
  // The key is copied twice: once as the map key and once as the record's path, from which it
  // later loads its template.
  if (it == objectDic.end()) it = objectDic.try_emplace(std::string(key), std::string(key), *this).first;
  return it->second;
}

engine::GameObject* ObjectPool::GetObj(std::string_view objName) {
  engine::GameObject* go = InfoOf(objName).Get();
  // Reclaim finds the record by this name. An object renamed while in use would go back under
  // another key.
  if (go) go->name.assign(objName);
  return go;
}

void ObjectPool::Reclaim(engine::GameObject* go) {
  if (!go) return;
  ObjectInfo& info = InfoOf(go->name);
  // The user may have attached the object elsewhere; back under the pool it no longer shares the
  // fate of that parent.
  go->transform().setParent(&transform());
  info.Reclaim(go);
}

void ObjectPool::Prewarm(std::string_view key, int count) {
  ObjectInfo& info = InfoOf(key);
  std::shared_ptr<const engine::Template> prefab;
  // Counts objects ever made, not those now free. With 3 made and a count of 5, two more are
  // created; with 5 or more made, nothing happens.
  while (info.created < count) {
    if (!prefab && !(prefab = GetPrefab(key))) return;
    engine::GameObject* go = engine::Instantiate(*prefab, &transform());
    ++info.created;
    go->name.assign(key);
    info.Reclaim(go);
  }
}

std::shared_ptr<const engine::Template> ObjectPool::GetPrefab(std::string_view path) {
  // A failed load is stored as null too, so a missing template is looked up and reported only
  // once.
  auto it = prefabDic.find(path);
  if (it == prefabDic.end())
    it = prefabDic.emplace(std::string(path), LocalAssetMgr::Instance().Load_Prefab(path)).first;
  return it->second;
}

engine::GameObject* ObjectPool::GetObjAuto(std::string_view path) {
  auto it = autoDic.find(path);
  if (it == autoDic.end()) it = autoDic.try_emplace(std::string(path)).first;
  std::vector<engine::Weak<engine::GameObject>>& list = it->second;
  // Entries of objects destroyed by someone else are dropped on the way.
  std::erase_if(list, [](const engine::Weak<engine::GameObject>& w) { return !w || w->destroying(); });
  for (const engine::Weak<engine::GameObject>& entry : list) {
    engine::GameObject* go = entry.get();
    // Being inactive is the only mark of a free object. The caller must activate what it gets, or
    // the next call for this path returns the same object.
    if (!go->activeSelf()) {
      // A free object's physics body would have its velocity zeroed here; the engine has no
      // physics bodies yet.
      return go;
    }
  }
  std::shared_ptr<const engine::Template> prefab = GetPrefab(path);
  if (!prefab) return nullptr;
  engine::GameObject* go = engine::Instantiate(*prefab, &transform());
  // Handed out inactive, just like a reused one, so callers treat both alike.
  go->setActive(false);
  list.emplace_back(go);
  return go;
}

std::shared_ptr<const engine::Material> ObjectPool::GetMaterial(std::string_view path) {
  auto it = materialDic.find(path);
  // As with templates, a null result stays cached and is not tried again.
  if (it == materialDic.end()) {
    it = materialDic.emplace(std::string(path), LocalAssetMgr::Instance().Load_Material(path)).first;
  }
  return it->second;
}

std::shared_ptr<const engine::Sprite> ObjectPool::GetSprite(std::string_view pack, std::string_view name) {
  // The key is built in a member string whose buffer is reused, so repeated lookups need no new
  // allocation once it is large enough.
  spriteKey_.assign(pack).append("/").append(name);
  auto it = spriteDic.find(spriteKey_);
  if (it == spriteDic.end())
    it = spriteDic.emplace(spriteKey_, LocalAssetMgr::Instance().Load_UISprite(pack, name)).first;
  return it->second;
}
