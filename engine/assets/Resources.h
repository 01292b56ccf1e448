#pragma once
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/assets/TextAsset.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

class Template;

/// The resources folder: assets loaded by a path without extension and a type, the file's
/// extension telling its type (templates .json with a "template" root; text .txt/.json/.tsv/
/// .bytes; materials .mat; sprites and textures .png; configuration assets .asset). A file of
/// another type counts as missing. An override folder (a mod, a test) is searched before the
/// packaged one. Results, missing ones included, are cached until the folders change.
class Resources {
 public:
  /// The packaged folder (default: the application's data path + "/Resources").
  static void SetPackagedFolder(std::string dir);
  /// A folder searched first; empty for none.
  static void SetOverrideFolder(std::string dir);
  static void ClearCache();

  static std::shared_ptr<const TextAsset> LoadText(std::string_view path);
  static std::shared_ptr<const Template> LoadTemplate(std::string_view path);
  static std::shared_ptr<const Texture> LoadTexture(std::string_view path);
  static std::shared_ptr<const Sprite> LoadSprite(std::string_view path);
  static std::shared_ptr<const Material> LoadMaterial(std::string_view path);

  /// A configuration asset of registered type T: {"config": "TypeName", field: value, ...}.
  template <class T>
  static std::shared_ptr<const T> LoadConfig(std::string_view path) {
    return std::static_pointer_cast<const T>(LoadConfig(path, std::type_index(typeid(T))));
  }
  static std::shared_ptr<const void> LoadConfig(std::string_view path, std::type_index type);

  /// Decodes PNG bytes into a texture, e.g. a downloaded picture; null with `error` saying why
  /// when they are not a whole PNG.
  static std::shared_ptr<const Texture> DecodeImage(std::span<const uint8_t> bytes, std::string name,
                                                    std::string& error);

  /// The file that holds `path` with one of the extensions, override folder first.
  static std::optional<std::string> FindFile(std::string_view path, std::initializer_list<std::string_view> extensions);
};

}  // namespace engine
