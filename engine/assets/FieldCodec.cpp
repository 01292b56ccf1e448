/*
 * Turns JSON values into paths, vectors, colours and rotations, writes the float records back as
 * JSON, and finds objects by path. The parsers report failure by returning false with a message in
 * the caller's string. A child reference can be checked before any object exists, through
 * CheckContext, or resolved through BindContext::child; both routes use ReadChildPath, so they
 * accept the same JSON shape.
 */
#include "engine/assets/FieldCodec.h"

#include <cstdio>

namespace engine {

GameObject* BindContext::child(std::string_view path) const {
  // In a scene the path must begin with a root's name; "" and "." stand for the root only in the
  // single-root case further down.
  if (sceneRoots) {
    size_t slash = path.find('/');
    // For "A/B/C" this is "A" and find gets "B/C"; with no slash it is the whole path.
    std::string_view first = path.substr(0, slash);
    for (GameObject* go : *sceneRoots) {
      if (go->name != first) continue;
      if (slash == std::string_view::npos) return go;
      Transform* t = go->transform().find(path.substr(slash + 1));
      // The first root with a matching name settles the result, even if a later root of that name
      // holds the rest of the path.
      return t ? &t->gameObject() : nullptr;
    }
    return nullptr;
  }
  if (!root) return nullptr;
  if (path.empty() || path == ".") return root;
  Transform* t = root->transform().find(path);
  return t ? &t->gameObject() : nullptr;
}

namespace codec {

bool ReadChildPath(const Json& v, std::string& path, std::string& error) {
  // Extra keys are refused. The contains test must come before the lookup, since reading a missing
  // key of a const JSON object is undefined.
  if (v.is_object() && v.size() == 1 && v.contains("child") && v["child"].is_string()) {
    path = v["child"].get<std::string>();
    return true;
  }
  error = "expected {\"child\": \"path\"} or null";
  return false;
}

bool CheckChildRef(const Json& v, const CheckContext& ctx, std::string& error) {
  if (v.is_null()) return true;
  std::string path;
  if (!ReadChildPath(v, path, error)) return false;
  if (!ctx.hasChild(path)) {
    error = "no child at '" + path + "'";
    return false;
  }
  return true;
}

bool ReadAssetPath(const Json& v, std::string& path, std::string& error) {
  // Only the shape is tested; whether the asset exists shows when FieldCodec's Read loads it.
  if (v.is_string()) {
    path = v.get<std::string>();
    return true;
  }
  if (v.is_object() && v.size() == 1 && v.contains("asset") && v["asset"].is_string()) {
    path = v["asset"].get<std::string>();
    return true;
  }
  error = "expected an asset path";
  return false;
}

bool ReadFloats(const Json& v, float* out, size_t n, std::string& error) {
  if (!v.is_array() || v.size() != n) {
    error = "expected a list of " + std::to_string(n) + " numbers";
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!v[i].is_number()) {
      error = "expected a list of " + std::to_string(n) + " numbers";
      return false;
    }
    // A bad later item leaves earlier ones already written, so the parsers below read into a local
    // array and leave their own output untouched on failure.
    out[i] = v[i].get<float>();
  }
  return true;
}

}  // namespace codec

namespace {

bool ParseHexColor(const std::string& s, Color& out) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  unsigned r = 0, g = 0, b = 0, a = 255;
  for (size_t i = 1; i < s.size(); ++i) {
    // Needed before sscanf, whose %x would also take spaces, a sign or an "0x" prefix.
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  if (std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3) return false;
  // Alpha is the pair at index 7: "#ff800040" gives 255, 128, 0, 64. Without it alpha stays 255.
  if (s.size() == 9 && std::sscanf(s.c_str() + 7, "%2x", &a) != 1) return false;
  out = Color::FromBytes(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         static_cast<uint8_t>(a));
  return true;
}

}  // namespace

template <>
bool FloatsCodec<Vector2>::Parse(const Json& v, Vector2& out, std::string& e) {
  float f[2];
  if (!codec::ReadFloats(v, f, 2, e)) return false;
  out = {f[0], f[1]};
  return true;
}
template <>
Json FloatsCodec<Vector2>::Write(const Vector2& v) { return Json::array({v.x, v.y}); }

template <>
bool FloatsCodec<Vector3>::Parse(const Json& v, Vector3& out, std::string& e) {
  float f[3];
  if (!codec::ReadFloats(v, f, 3, e)) return false;
  out = {f[0], f[1], f[2]};
  return true;
}
template <>
Json FloatsCodec<Vector3>::Write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }

template <>
bool FloatsCodec<Vector4>::Parse(const Json& v, Vector4& out, std::string& e) {
  float f[4];
  if (!codec::ReadFloats(v, f, 4, e)) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}
template <>
Json FloatsCodec<Vector4>::Write(const Vector4& v) { return Json::array({v.x, v.y, v.z, v.w}); }

template <>
bool FloatsCodec<Rect>::Parse(const Json& v, Rect& out, std::string& e) {
  float f[4];
  if (!codec::ReadFloats(v, f, 4, e)) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}
template <>
Json FloatsCodec<Rect>::Write(const Rect& v) { return Json::array({v.x, v.y, v.width, v.height}); }

template <>
bool FloatsCodec<Color>::Parse(const Json& v, Color& out, std::string& e) {
  if (v.is_string()) {
    if (ParseHexColor(v.get<std::string>(), out)) return true;
    e = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
    return false;
  }
  // Alpha starts at 1, so [1, 0, 0] becomes opaque red.
  float f[4] = {0, 0, 0, 1};
  if (v.is_array() && v.size() == 3) {
    if (!codec::ReadFloats(v, f, 3, e)) return false;
  } else if (!codec::ReadFloats(v, f, 4, e)) {
    e = "expected a colour [r, g, b(, a)] or \"#rrggbb\"";
    return false;
  }
  out = {f[0], f[1], f[2], f[3]};
  return true;
}
template <>
Json FloatsCodec<Color>::Write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

template <>
bool FloatsCodec<Quaternion>::Parse(const Json& v, Quaternion& out, std::string& e) {
  float f[4];
  // The item count selects the meaning: three are Euler angles in degrees, four are quaternion
  // components, which get normalised.
  if (v.is_array() && v.size() == 3) {
    if (!codec::ReadFloats(v, f, 3, e)) return false;
    out = Quaternion::Euler(f[0], f[1], f[2]);
    return true;
  }
  if (!codec::ReadFloats(v, f, 4, e)) {
    e = "expected Euler angles [x, y, z]";
    return false;
  }
  out = Quaternion::Normalize({f[0], f[1], f[2], f[3]});
  return true;
}
// Writes the three-angle form, so a rotation read from four components does not come back as four.
template <>
Json FloatsCodec<Quaternion>::Write(const Quaternion& q) {
  Vector3 e = q.eulerAngles();
  return Json::array({e.x, e.y, e.z});
}

}  // namespace engine
