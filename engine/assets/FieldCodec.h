#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/TextAsset.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

class Template;
using Json = nlohmann::json;

/// What a field value may refer to while a template is checked: the child paths of the
/// template being loaded.
class CheckContext {
 public:
  virtual ~CheckContext() = default;
  [[nodiscard]] virtual bool hasChild(std::string_view path) const = 0;
};

/// What a field value may refer to while a template is instantiated: the objects of the copy
/// being made, and the resources folder.
class BindContext {
 public:
  GameObject* root = nullptr;
  /// For a scene template: its root objects, which paths start from.
  const std::vector<GameObject*>* sceneRoots = nullptr;
  std::string source;  // the template's resource path, for messages
  /// Items of a list of assets that could not be loaded, left as null so the others (and their
  /// places in the list) still count; the template reports each one with its field.
  std::vector<std::string> skippedItems;

  /// The object at a slash-separated path below the root ("" or "." is the root itself).
  [[nodiscard]] GameObject* child(std::string_view path) const;
};

namespace codec {

bool ReadChildPath(const Json& v, std::string& path, std::string& error);
bool CheckChildRef(const Json& v, const CheckContext& ctx, std::string& error);
bool ReadAssetPath(const Json& v, std::string& path, std::string& error);
bool ReadFloats(const Json& v, float* out, size_t n, std::string& error);

std::shared_ptr<const Texture> LoadTextureAsset(const std::string& path);
std::shared_ptr<const Sprite> LoadSpriteAsset(const std::string& path);
std::shared_ptr<const Material> LoadMaterialAsset(const std::string& path);
std::shared_ptr<const TextAsset> LoadTextAsset(const std::string& path);
std::shared_ptr<const Template> LoadTemplateAsset(const std::string& path);
std::shared_ptr<const void> LoadConfigAsset(const std::string& path, std::type_index type);

template <class A>
std::shared_ptr<const A> LoadAsset(const std::string& path) {
  if constexpr (std::is_same_v<A, Texture>) return LoadTextureAsset(path);
  else if constexpr (std::is_same_v<A, Sprite>) return LoadSpriteAsset(path);
  else if constexpr (std::is_same_v<A, Material>) return LoadMaterialAsset(path);
  else if constexpr (std::is_same_v<A, TextAsset>) return LoadTextAsset(path);
  else if constexpr (std::is_same_v<A, Template>) return LoadTemplateAsset(path);
  // Anything else is a configuration asset of a registered type.
  else return std::static_pointer_cast<const A>(LoadConfigAsset(path, std::type_index(typeid(A))));
}

template <class T>
struct IsAssetRef : std::false_type {};
template <class A>
struct IsAssetRef<std::shared_ptr<const A>> : std::true_type {};

template <class T>
struct IsWeak : std::false_type {};
template <class T>
struct IsWeak<Weak<T>> : std::true_type {
  using Target = T;
};

}  // namespace codec

/// How one C++ field type is read from a template value, checked without an object, and
/// written back. Specialised below for every type a field may have.
template <class F, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static bool Check(const Json& v, const CheckContext&, std::string& e) { return Valid(v, e); }
  static bool Valid(const Json& v, std::string& e) {
    if (v.is_boolean()) return true;
    e = "expected true or false";
    return false;
  }
  static bool Read(const Json& v, bool& out, BindContext&, std::string& e) {
    if (!Valid(v, e)) return false;
    out = v.get<bool>();
    return true;
  }
  static Json Write(const bool& v) { return v; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_integral_v<F> && !std::is_same_v<F, bool>>> {
  static bool Check(const Json& v, const CheckContext&, std::string& e) { return Valid(v, e); }
  static bool Valid(const Json& v, std::string& e) {
    if (v.is_number_integer() || v.is_number_unsigned()) return true;
    // The range test comes first: converting a double beyond long long's range is undefined.
    if (v.is_number_float()) {
      double d = v.get<double>();
      if (d > -9.2e18 && d < 9.2e18 && std::trunc(d) == d) return true;
    }
    e = "expected a whole number";
    return false;
  }
  static bool Read(const Json& v, F& out, BindContext&, std::string& e) {
    if (!Valid(v, e)) return false;
    out = static_cast<F>(v.get<long long>());
    return true;
  }
  static Json Write(const F& v) { return v; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static bool Check(const Json& v, const CheckContext&, std::string& e) { return Valid(v, e); }
  static bool Valid(const Json& v, std::string& e) {
    if (v.is_number()) return true;
    e = "expected a number";
    return false;
  }
  static bool Read(const Json& v, F& out, BindContext&, std::string& e) {
    if (!Valid(v, e)) return false;
    out = v.get<F>();
    return true;
  }
  static Json Write(const F& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static bool Check(const Json& v, const CheckContext&, std::string& e) { return Valid(v, e); }
  static bool Valid(const Json& v, std::string& e) {
    if (v.is_string()) return true;
    e = "expected a text";
    return false;
  }
  static bool Read(const Json& v, std::string& out, BindContext&, std::string& e) {
    if (!Valid(v, e)) return false;
    out = v.get<std::string>();
    return true;
  }
  static Json Write(const std::string& v) { return v; }
};

/// Fixed-size float records: vectors, colours ("#rrggbb" or "#rrggbbaa" also accepted), and
/// rotations (three Euler angles in degrees, or four quaternion components).
template <class F>
struct FloatsCodec {
  static bool Check(const Json& v, const CheckContext&, std::string& e) {
    F tmp{};
    return Parse(v, tmp, e);
  }
  static bool Read(const Json& v, F& out, BindContext&, std::string& e) { return Parse(v, out, e); }
  static bool Parse(const Json& v, F& out, std::string& e);
  static Json Write(const F& v);
};

#define SHARK_FLOATS_CODEC(T)                                                 \
  template <>                                                                 \
  bool FloatsCodec<T>::Parse(const Json& v, T& out, std::string& e);         \
  template <>                                                                 \
  Json FloatsCodec<T>::Write(const T& v);
SHARK_FLOATS_CODEC(Vector2)
SHARK_FLOATS_CODEC(Vector3)
SHARK_FLOATS_CODEC(Vector4)
SHARK_FLOATS_CODEC(Color)
SHARK_FLOATS_CODEC(Quaternion)
SHARK_FLOATS_CODEC(Rect)
#undef SHARK_FLOATS_CODEC

template <> struct FieldCodec<Vector2> : FloatsCodec<Vector2> {};
template <> struct FieldCodec<Vector3> : FloatsCodec<Vector3> {};
template <> struct FieldCodec<Vector4> : FloatsCodec<Vector4> {};
template <> struct FieldCodec<Color> : FloatsCodec<Color> {};
template <> struct FieldCodec<Quaternion> : FloatsCodec<Quaternion> {};
template <> struct FieldCodec<Rect> : FloatsCodec<Rect> {};

/// A reference to an object of the copy: {"child": "path"}, or null.
template <>
struct FieldCodec<GameObject*> {
  static bool Check(const Json& v, const CheckContext& ctx, std::string& e) { return codec::CheckChildRef(v, ctx, e); }
  static bool Read(const Json& v, GameObject*& out, BindContext& c, std::string& e) {
    if (v.is_null()) {
      out = nullptr;
      return true;
    }
    std::string path;
    if (!codec::ReadChildPath(v, path, e)) return false;
    out = c.child(path);
    if (!out) e = "no child at '" + path + "'";
    return out != nullptr;
  }
  static Json Write(GameObject* const&) { return nullptr; }
};

/// A reference to a component on an object of the copy: {"child": "path"} (the first component
/// of the field's type there), or null.
template <class F>
struct FieldCodec<F*, std::enable_if_t<std::is_base_of_v<Component, F>>> {
  static bool Check(const Json& v, const CheckContext& ctx, std::string& e) { return codec::CheckChildRef(v, ctx, e); }
  static bool Read(const Json& v, F*& out, BindContext& c, std::string& e) {
    out = nullptr;
    if (v.is_null()) return true;
    std::string path;
    if (!codec::ReadChildPath(v, path, e)) return false;
    GameObject* go = c.child(path);
    if (!go) {
      e = "no child at '" + path + "'";
      return false;
    }
    if constexpr (std::is_same_v<F, Transform>) {
      out = &go->transform();
    } else {
      out = go->getComponent<F>();
    }
    if (!out) e = "'" + path + "' has no " + ShortTypeName(typeid(F));
    return out != nullptr;
  }
  static Json Write(F* const&) { return nullptr; }
};

template <class T>
struct FieldCodec<Weak<T>> {
  static bool Check(const Json& v, const CheckContext& ctx, std::string& e) { return codec::CheckChildRef(v, ctx, e); }
  static bool Read(const Json& v, Weak<T>& out, BindContext& c, std::string& e) {
    T* raw = nullptr;
    bool ok = FieldCodec<T*>::Read(v, raw, c, e);
    out = raw;
    return ok;
  }
  static Json Write(const Weak<T>&) { return nullptr; }
};

/// An asset of the resources folder by path: "Atlas/ui/button" or {"asset": "..."}, or null.
template <class A>
struct FieldCodec<std::shared_ptr<const A>> {
  static bool Check(const Json& v, const CheckContext&, std::string& e) {
    std::string path;
    return v.is_null() || codec::ReadAssetPath(v, path, e);
  }
  static bool Read(const Json& v, std::shared_ptr<const A>& out, BindContext&, std::string& e) {
    out.reset();
    if (v.is_null()) return true;
    std::string path;
    if (!codec::ReadAssetPath(v, path, e)) return false;
    out = codec::LoadAsset<A>(path);
    if (!out) e = "missing asset '" + path + "'";
    return out != nullptr;
  }
  static Json Write(const std::shared_ptr<const A>&) { return nullptr; }
};

template <class F>
struct FieldCodec<std::vector<F>> {
  static bool Check(const Json& v, const CheckContext& ctx, std::string& e) {
    if (!v.is_array()) {
      e = "expected a list";
      return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      if (!FieldCodec<F>::Check(v[i], ctx, e)) {
        e = "item " + std::to_string(i) + ": " + e;
        return false;
      }
    }
    return true;
  }
  static bool Read(const Json& v, std::vector<F>& out, BindContext& c, std::string& e) {
    if (!v.is_array()) {
      e = "expected a list";
      return false;
    }
    out.clear();
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      F item{};
      if (!FieldCodec<F>::Read(v[i], item, c, e)) {
        e = "item " + std::to_string(i) + ": " + e;
        // One damaged asset (a song, a sprite) costs only its own place, not the whole list.
        if constexpr (codec::IsAssetRef<F>::value) {
          c.skippedItems.push_back(std::move(e));
          e.clear();
          out.push_back(nullptr);
          continue;
        }
        return false;
      }
      out.push_back(std::move(item));
    }
    return true;
  }
  static Json Write(const std::vector<F>& v) {
    Json a = Json::array();
    for (const F& item : v) a.push_back(FieldCodec<F>::Write(item));
    return a;
  }
};

}  // namespace engine
