/*
 * Builds resource paths from a fixed folder and a short name, asks the engine for the asset and
 * logs the full path when nothing comes back. Nothing is cached here, so each call goes to the
 * engine's resources again; ObjectPool keeps its own results on top of this. Callers must handle
 * null, since a failure is logged but not thrown.
 */
#include "game/shell/LocalAssetMgr.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace {

// Reserves the exact length first, so the two appends need at most one allocation.
std::string Join(std::string_view a, std::string_view b) {
  std::string path;
  path.reserve(a.size() + b.size());
  path.append(a).append(b);
  return path;
}

// The template loaders differ only in their folder and the text they report a failure with.
std::shared_ptr<const engine::Template> LoadTemplateAt(const std::string& path, std::string_view failure) {
  auto t = engine::Resources::LoadTemplate(path);
  if (!t) engine::Log::Error(Join(failure, path));
  return t;
}

}  // namespace

void LocalAssetMgr::Load_RefData(std::string_view name, const RefDataCallback& callback) {
  std::string path = Join(basic_refdata, name);
  auto asset = engine::Resources::LoadText(path);
  if (!asset) engine::Log::Error("Failed Load_RefData from " + path);
  // The callback also runs after a failure, with null, so a caller waiting for it gets an answer
  // either way. It runs before this method returns.
  if (callback) callback(std::move(asset));
}

std::shared_ptr<const engine::Template> LocalAssetMgr::Load_UI(std::string_view name) {
  // The prefix belongs to the file name, not the folder: "Main" becomes "UI/UI_Main".
  return LoadTemplateAt(Join(basic_ui, Join("UI_", name)), "Failed UIPrb_Local from ");
}

std::shared_ptr<const engine::Template> LocalAssetMgr::Load_Prefab(std::string_view name) {
  // Shares Load_UIPrefab's failure text; the path in the line tells the two apart.
  return LoadTemplateAt(Join("Prefab/", name), "Failed Load_UIPrefab from ");
}

std::shared_ptr<const engine::Template> LocalAssetMgr::Load_UIPrefab(std::string_view name) {
  return LoadTemplateAt(Join(basic_ui, Join("Prefab/", name)), "Failed Load_UIPrefab from ");
}

std::shared_ptr<const engine::Material> LocalAssetMgr::Load_Material(std::string_view name) {
  std::string path = Join("Materials/", name);
  auto material = engine::Resources::LoadMaterial(path);
  if (!material) engine::Log::Error("Failed Load_Material from " + path);
  return material;
}

std::shared_ptr<const engine::Sprite> LocalAssetMgr::Load_UISprite(std::string_view pack,
                                                                   std::string_view name) {
  // Pack "Common" with name "star" gives "Atlas/Common/star".
  std::string path = Join(Join("Atlas/", pack), Join("/", name));
  auto sprite = engine::Resources::LoadSprite(path);
  if (!sprite) engine::Log::Error("Load_UISprite: sprite = " + path + ", failed!");
  return sprite;
}
