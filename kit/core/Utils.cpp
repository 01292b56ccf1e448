/*
 * Holds independent static helpers for folders, type lookup, text shortening, asset paths and
 * image fitting. They share no state except SharedRoot, which redirects the shared folder when it
 * is set.
 */
#include "kit/core/Utils.h"

#include <cmath>
#include <filesystem>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "kit/core/QuellioConfig.h"

namespace Quellio::Lumakit::Core {

std::string Utils::GetSharedFolderPath(const std::string& appGroupID) {
  // The device folder only exists on a phone; on this machine the same layout lives under a
  // folder of the game's own instead of the root of the file system.
  std::string root = SharedRoot.empty() ? engine::Application::persistentDataPath() + "/shared" : SharedRoot;
  std::string path = root + "/Quellio/" + appGroupID + "/";
  std::error_code ec;
  // The error_code overload reports failure without throwing; the path is returned even then, so a
  // caller cannot tell from it that the folder exists.
  std::filesystem::create_directories(path, ec);
  if (ec) engine::Log::Error("Cannot create the shared folder " + path + ": " + ec.message());
  return path;
}

std::optional<std::type_index> Utils::FindClass(const std::string&, const std::string& className) {
  // Components are searched first, so a component wins over a configuration of the same name.
  if (const auto* c = engine::TypeRegistry::FindComponent(className)) return c->type;
  if (const auto* c = engine::TypeRegistry::FindConfig(className)) return c->type;
  return std::nullopt;
}

std::string Utils::TrimLongText(const std::string& input) {
  // Counted in characters, not bytes, so a Chinese name is cut between characters.
  std::vector<size_t> starts;
  for (size_t i = 0; i < input.size(); ++i) {
    // In UTF-8 each continuation byte has the form 10xxxxxx, so every other byte starts a
    // character.
    if ((static_cast<unsigned char>(input[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  const size_t limit = QuellioConfig::TEXT_DISPLAY_LIMIT;
  if (starts.size() <= limit) return input;
  // With a limit of 20, starts[17] is the offset of the 18th character, so 17 are kept and the
  // dots bring the total back to 20.
  return input.substr(0, starts[limit - 3]) + "...";
}

std::string Utils::GetStreamingAssetPathForWWW(const std::string& name) {
  return (std::filesystem::path("jar:file://" + engine::Application::dataPath() + "!/assets") / name).string();
}

engine::Vector2 Utils::ResizeRawImgToParent(engine::Image& rawImg, float padding) {
  engine::RectTransform* rt = rawImg.rectTransform();
  if (!rt) return {};
  const engine::Texture* texture = rawImg.sprite ? rawImg.sprite->texture.get() : nullptr;
  // A zero height would divide by zero in the aspect below, so the image collapses to nothing
  // instead.
  if (!texture || texture->height == 0) {
    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 0);
    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, 0);
    return rt->size();
  }
  auto* parent = dynamic_cast<engine::RectTransform*>(rt->parent());
  if (!parent) return rt->size();
  float pw = parent->rect().width, ph = parent->rect().height;
  int angle = static_cast<int>(std::lround(rt->localEulerAngles().z));
  // A quarter turn swaps the sides the image has to fit. Adding 180 before the second modulo
  // handles negative angles: -90 gives 90, as does 270.
  if (((angle % 180) + 180) % 180 == 90) std::swap(pw, ph);
  float p = 1 - padding;
  float aspect = static_cast<float>(texture->width) / static_cast<float>(texture->height);
  // Fits the height first, then falls back to the width. Parent 200 by 100, padding 0.1, texture
  // 400 by 100: h is 90 and w 360, over 180, so w becomes 180 and h 45.
  float h = p * ph;
  float w = aspect * h;
  if (w > p * pw) {
    w = p * pw;
    h = w / aspect;
  }
  rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w);
  rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, h);
  return rt->size();
}

}  // namespace Quellio::Lumakit::Core
