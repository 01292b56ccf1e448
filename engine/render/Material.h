#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

namespace engine {

/// How a surface is drawn: a shader name, named float and colour properties and a main texture.
/// Copyable: a renderer that changes its material first takes its own copy, so the change
/// stays on that renderer.
class Material {
 public:
  std::string name;
  std::string shader = "Standard";
  std::shared_ptr<const Texture> mainTexture;

  /// "_Color", the main colour.
  [[nodiscard]] Color color() const { return GetColor("_Color"); }
  void setColor(Color c) { SetColor("_Color", c); }

  [[nodiscard]] float GetFloat(const std::string& property) const;
  void SetFloat(const std::string& property, float value) { floats_[property] = value; }
  [[nodiscard]] Color GetColor(const std::string& property) const;
  void SetColor(const std::string& property, Color value) { colors_[property] = value; }
  [[nodiscard]] bool HasProperty(const std::string& property) const {
    return floats_.count(property) > 0 || colors_.count(property) > 0;
  }

  [[nodiscard]] const std::map<std::string, float>& floats() const noexcept { return floats_; }
  [[nodiscard]] const std::map<std::string, Color>& colors() const noexcept { return colors_; }

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_{{"_Color", Color::white()}};
};

}  // namespace engine
