#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"

namespace Quellio::Lumakit::Core {

/// Plain JSON of records whose fields are registered (engine::TypeRegistry::RegisterConfig).
/// Arrays travel wrapped as {"notes": [...]}.
class JsonHelper {
 public:
  /// A T with the fields the JSON object names; the rest keep their defaults. None when the
  /// text is not a JSON object.
  template <class T>
  static std::optional<T> FromJsonToObject(const std::string& json) {
    engine::Json j = engine::Json::parse(json, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return Read<T>(j);
  }

  template <class T>
  static std::string ToJson(const T& obj) {
    return Write(obj).dump();
  }

  template <class T>
  static std::vector<T> FromJsonToArray(const std::string& json) {
    std::vector<T> out;
    engine::Json j = engine::Json::parse(json, nullptr, false);
    if (!j.is_object() || !j.contains("notes") || !j["notes"].is_array()) return out;
    for (const auto& item : j["notes"]) {
      if (item.is_object()) out.push_back(Read<T>(item));
    }
    return out;
  }

  template <class T>
  static std::string ToJson(const std::vector<T>& array) {
    engine::Json notes = engine::Json::array();
    for (const T& item : array) notes.push_back(Write(item));
    return engine::Json{{"notes", notes}}.dump();
  }

  template <class T>
  static T Read(const engine::Json& object) {
    T value{};
    engine::BindContext ctx;
    for (const engine::FieldInfo& f : engine::TypeRegistry::FieldsOf<T>()) {
      if (!object.contains(f.name)) continue;
      std::string error;
      f.read(&value, object[f.name], ctx, error);  // a field of the wrong kind keeps its default
    }
    return value;
  }

  template <class T>
  static engine::Json Write(const T& value) {
    engine::Json j = engine::Json::object();
    for (const engine::FieldInfo& f : engine::TypeRegistry::FieldsOf<T>()) j[f.name] = f.write(&value);
    return j;
  }
};

}  // namespace Quellio::Lumakit::Core
