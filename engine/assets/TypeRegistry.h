#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/assets/FieldCodec.h"

namespace engine {

/// One settable field of a registered type.
struct FieldInfo {
  std::string name;
  std::function<bool(void* object, const Json& value, BindContext& ctx, std::string& error)> read;
  std::function<bool(const Json& value, const CheckContext& ctx, std::string& error)> check;
  std::function<Json(const void* object)> write;
};

/// Collects the fields of type T when it registers: `b.field("animTime", &WindowInfo::animTime)`.
template <class T>
class FieldBinder {
 public:
  // The member may belong to a base class of T.
  template <class F, class C>
  FieldBinder& field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field must be a member of the bound type or of a base");
    fields.push_back(FieldInfo{
        std::move(name),
        [member](void* o, const Json& v, BindContext& c, std::string& e) {
          return FieldCodec<F>::Read(v, static_cast<T*>(o)->*member, c, e);
        },
        [](const Json& v, const CheckContext& c, std::string& e) { return FieldCodec<F>::Check(v, c, e); },
        [member](const void* o) { return FieldCodec<F>::Write(static_cast<const T*>(o)->*member); }});
    return *this;
  }

  /// An enumeration field, written in templates by name (or by number).
  template <class E, class C>
  FieldBinder& enumField(std::string name, E C::*member, std::initializer_list<std::pair<const char*, E>> names) {
    static_assert(std::is_base_of_v<C, T>, "the field must be a member of the bound type or of a base");
    std::vector<std::pair<std::string, E>> table(names.begin(), names.end());
    auto parse = [table](const Json& v, E& out, std::string& e) {
      if (v.is_string()) {
        for (const auto& [n, value] : table) {
          if (n == v.get<std::string>()) {
            out = value;
            return true;
          }
        }
        e = "unknown value '" + v.get<std::string>() + "'";
        return false;
      }
      if (v.is_number_integer()) {
        long long n = v.get<long long>();
        for (const auto& entry : table) {
          if (static_cast<long long>(entry.second) == n) {
            out = entry.second;
            return true;
          }
        }
        e = "unknown value " + std::to_string(n);
        return false;
      }
      e = "expected a name";
      return false;
    };
    fields.push_back(FieldInfo{
        std::move(name),
        [member, parse](void* o, const Json& v, BindContext&, std::string& e) {
          return parse(v, static_cast<T*>(o)->*member, e);
        },
        [parse](const Json& v, const CheckContext&, std::string& e) {
          E tmp{};
          return parse(v, tmp, e);
        },
        [member, table](const void* o) {
          E value = static_cast<const T*>(o)->*member;
          for (const auto& [n, entry] : table) {
            if (entry == value) return Json(n);
          }
          return Json(static_cast<long long>(value));
        }});
    return *this;
  }

  /// Takes over the fields of a registered base class, so a screen's template can set them.
  template <class Base>
  FieldBinder& inherit(const std::vector<FieldInfo>& baseFields) {
    static_assert(std::is_base_of_v<Base, T>, "inherit takes a base class of the bound type");
    for (const FieldInfo& f : baseFields) {
      fields.push_back(FieldInfo{
          f.name,
          [read = f.read](void* o, const Json& v, BindContext& c, std::string& e) {
            return read(static_cast<Base*>(static_cast<T*>(o)), v, c, e);
          },
          f.check,
          [write = f.write](const void* o) { return write(static_cast<const Base*>(static_cast<const T*>(o))); }});
    }
    return *this;
  }

  std::vector<FieldInfo> fields;
};

/// A component type templates can name.
struct ComponentTypeInfo {
  std::string name;
  std::type_index type;
  std::function<Component*(GameObject&)> add;
  std::vector<FieldInfo> fields;

  [[nodiscard]] const FieldInfo* findField(std::string_view fieldName) const;
};

/// A configuration-asset type (a plain record loaded from the resources folder).
struct ConfigTypeInfo {
  std::string name;
  std::type_index type;
  std::function<std::shared_ptr<void>()> create;
  std::vector<FieldInfo> fields;

  [[nodiscard]] const FieldInfo* findField(std::string_view fieldName) const;
};

/// Every type that templates and configuration assets can name; each registers once.
class TypeRegistry {
 public:
  template <class T>
  static void RegisterComponent(const std::string& name, void (*bind)(FieldBinder<T>&) = nullptr) {
    FieldBinder<T> binder;
    if (bind) bind(binder);
    AddComponent(ComponentTypeInfo{name, std::type_index(typeid(T)),
                                   [](GameObject& go) -> Component* { return go.addComponent<T>(); },
                                   std::move(binder.fields)});
  }

  template <class T>
  static void RegisterConfig(const std::string& name, void (*bind)(FieldBinder<T>&) = nullptr) {
    FieldBinder<T> binder;
    if (bind) bind(binder);
    AddConfig(ConfigTypeInfo{name, std::type_index(typeid(T)), [] { return std::shared_ptr<void>(std::make_shared<T>()); },
                             std::move(binder.fields)});
  }

  [[nodiscard]] static const ComponentTypeInfo* FindComponent(std::string_view name);
  [[nodiscard]] static const ComponentTypeInfo* FindComponent(std::type_index type);
  [[nodiscard]] static const ConfigTypeInfo* FindConfig(std::string_view name);
  [[nodiscard]] static const ConfigTypeInfo* FindConfig(std::type_index type);

  /// The fields registered for T (a component or configuration type); empty if T is unknown.
  template <class T>
  [[nodiscard]] static const std::vector<FieldInfo>& FieldsOf() {
    return FieldsOf(std::type_index(typeid(T)));
  }
  [[nodiscard]] static const std::vector<FieldInfo>& FieldsOf(std::type_index type);

 private:
  static void AddComponent(ComponentTypeInfo info);
  static void AddConfig(ConfigTypeInfo info);
};

/// Registers the engine's own component types (Transform, and the UI and render components).
void RegisterEngineTypes();

}  // namespace engine
