#pragma once
#include <map>
#include <string>

#include "kit/core/JsonHelper.h"

namespace Quellio::Lumakit::Core {

/// Which fields AsDictionary takes. Every registered field is a public instance field, so
/// Public | Instance gives them all and anything else gives none.
enum class BindingFlags : unsigned { Instance = 4, Public = 16, NonPublic = 32, Static = 8 };
constexpr BindingFlags operator|(BindingFlags a, BindingFlags b) {
  return static_cast<BindingFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

/// Objects as dictionaries of their registered fields, and back.
struct ObjectExtensions {
  template <class T>
  static std::map<std::string, engine::Json> AsDictionary(const T& source,
                                                          BindingFlags bindingAttr = BindingFlags::Public |
                                                                                     BindingFlags::Instance) {
    std::map<std::string, engine::Json> out;
    auto bits = static_cast<unsigned>(bindingAttr);
    bool wanted = (bits & static_cast<unsigned>(BindingFlags::Instance)) && (bits & static_cast<unsigned>(BindingFlags::Public));
    if (!wanted) return out;
    for (const engine::FieldInfo& f : engine::TypeRegistry::FieldsOf<T>()) out[f.name] = f.write(&source);
    return out;
  }

  template <class T>
  static T ToObject(const std::map<std::string, engine::Json>& source) {
    engine::Json j = engine::Json::object();
    for (const auto& [name, value] : source) j[name] = value;
    return JsonHelper::Read<T>(j);
  }
};

}  // namespace Quellio::Lumakit::Core
