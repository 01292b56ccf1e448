#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/TextAsset.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "game/shell/Singleton.h"

namespace engine {
class Template;
}  // namespace engine

/// Turns a short asset name into its resources-folder path, loads it and reports a failure.
/// A file at the path of another type counts as missing. Every loader logs an error naming the
/// full path and returns null when nothing usable is there.
class LocalAssetMgr : public Singleton<LocalAssetMgr> {
 public:
  static constexpr const char* basic_ui = "UI/";
  static constexpr const char* basic_refdata = "refdata/";
  static constexpr const char* basic_music = "Sound/";

  using RefDataCallback = std::function<void(std::shared_ptr<const engine::TextAsset>)>;

  /// Calls `callback` at once with the text asset at "refdata/" + name, or with null.
  void Load_RefData(std::string_view name, const RefDataCallback& callback);
  /// A window template: "UI/UI_" + name.
  [[nodiscard]] std::shared_ptr<const engine::Template> Load_UI(std::string_view name);
  /// An arena template: "Prefab/" + name.
  [[nodiscard]] std::shared_ptr<const engine::Template> Load_Prefab(std::string_view name);
  /// A UI piece shared by windows: "UI/Prefab/" + name.
  [[nodiscard]] std::shared_ptr<const engine::Template> Load_UIPrefab(std::string_view name);
  [[nodiscard]] std::shared_ptr<const engine::Material> Load_Material(std::string_view name);
  /// A sprite of an atlas: "Atlas/" + pack + "/" + name.
  [[nodiscard]] std::shared_ptr<const engine::Sprite> Load_UISprite(std::string_view pack,
                                                                    std::string_view name);
};
