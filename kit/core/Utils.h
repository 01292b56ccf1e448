#pragma once
#include <optional>
#include <string>
#include <typeindex>

#include "engine/core/Vector2.h"

namespace engine {
class Image;
}

namespace Quellio::Lumakit::Core {

/// Small helpers of the kit.
struct Utils {
  /// The folder the maker's applications share, created when missing. On a device it is
  /// "/storage/emulated/0/Quellio/" + appGroupID + "/"; elsewhere it lies under `SharedRoot`.
  static std::string GetSharedFolderPath(const std::string& appGroupID);
  /// Where shared folders go on this machine; empty means persistent storage + "/shared".
  static inline std::string SharedRoot;

  /// A registered component or configuration type by name; none when there is no such type.
  /// The module name is accepted for the callers' sake; type names are unique across modules.
  static std::optional<std::type_index> FindClass(const std::string& assemblyName, const std::string& className);

  /// Texts longer than 20 characters become their first 17 and "...".
  static std::string TrimLongText(const std::string& input);

  /// Where a packaged asset lies inside the installed application package.
  static std::string GetStreamingAssetPathForWWW(const std::string& name);

  /// Fits an image's texture inside its parent's rectangle less the padding (a fraction),
  /// keeping the aspect ratio; returns the new size.
  static engine::Vector2 ResizeRawImgToParent(engine::Image& rawImg, float padding);
};

}  // namespace Quellio::Lumakit::Core
