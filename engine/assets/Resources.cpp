/*
 * Loads text, templates, textures, sprites, materials and configuration objects by resource path,
 * and keeps each result in one process-wide cache. A load checks the path, looks for a matching
 * file in the override folder and then in the packaged one, parses it, and stores the outcome,
 * including a null for a failure. Loaders build on each other: a sprite or a material gets its
 * texture through the texture loader and so shares the cached copy. Changing either folder empties
 * the cache. The codec functions at the end route asset fields of templates and configurations to
 * the same loaders.
 */
#include "engine/assets/Resources.h"

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/PngCodec.h"

namespace engine {

namespace {

// The state shared by all the loaders: the two folders to search and what has been loaded from
// them.
struct Cache {
  // Empty until first needed or set; PackagedFolder fills in the default.
  std::string packaged;
  // Empty means there is no override folder, and the search skips it.
  std::string override;
  // Values are type-erased; the kind in the key is what makes the cast back to the real type
  // correct. A null value records a load that failed.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const void>> entries;  // (kind, path)
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
Cache& C() {
  static Cache c;
  return c;
}

// The default is worked out at the first call rather than at start-up, and then kept. Setting the
// folder to an empty string brings the default back.
const std::string& PackagedFolder() {
  Cache& c = C();
  if (c.packaged.empty()) c.packaged = Application::dataPath() + "/Resources";
  return c.packaged;
}

// Resource paths come from templates, tables and the command line: they must stay inside the
// resources folders.
bool SafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // The bound is <= so that a trailing slash is caught: for "ui/" the last pass starts at 3, the
  // length, finds an empty part and refuses the path. "a//b" is refused for its empty middle part.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == ".." || part == "." || part.empty()) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// Gives nothing only when the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Returns the remembered result for this kind and path, or runs `load` and remembers what it
// gives. A null is remembered too, so a missing file is searched for and reported once, and a file
// added later is not seen until the cache is cleared.
template <class T, class Load>
std::shared_ptr<const T> Cached(const char* kind, std::string_view path, Load&& load) {
  // One path can name several assets, such as a texture and the sprite made from it, so the kind
  // has to be part of the key.
  auto key = std::make_pair(std::string(kind), std::string(path));
  auto& entries = C().entries;
  if (auto it = entries.find(key); it != entries.end()) return std::static_pointer_cast<const T>(it->second);
  // An unsafe path never reaches `load`. The entry is added only after `load` returns, since a
  // load may itself come back here for another asset, as a sprite does for its texture.
  std::shared_ptr<const T> value = SafeResourcePath(path) ? load() : nullptr;
  entries[key] = value;
  return value;
}

// The last part of the path: "Atlas/ui/button" gives "button", and a path without a slash is
// returned whole.
std::string BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Returns null with the reason in `error` when the decoder refuses the bytes.
std::shared_ptr<Texture> ToTexture(std::span<const uint8_t> bytes, std::string name, std::string& error) {
  auto tex = std::make_shared<Texture>();
  if (!PngCodec::Decode(bytes, tex->width, tex->height, tex->pixels, error)) return nullptr;
  tex->name = std::move(name);
  return tex;
}

// The size a PNG file's header gives, reading only the header.
bool ReadPngSize(const std::string& file, int& width, int& height, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open it";
    return false;
  }
  std::array<uint8_t, PngCodec::kHeadBytes> head{};
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // Passes on the number of bytes really read, so a file shorter than the header is not padded out
  // with the buffer's zeros.
  return PngCodec::ReadSize(std::span(head.data(), static_cast<size_t>(in.gcount())), width, height, error);
}

// An unopened file and an undecodable one both end in null and one logged line, with the reason
// telling them apart.
std::shared_ptr<Texture> DecodePng(const std::string& file, std::string_view path) {
  auto bytes = ReadFile(file);
  std::string error;
  auto tex = bytes ? ToTexture(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()),
                               BaseName(path), error)
                   : nullptr;
  if (!tex) Log::Error(fmt::format("Resources: cannot read the image {}: {}", file, bytes ? error : "cannot open it"));
  return tex;
}

}  // namespace

// For image bytes already in memory. Nothing is cached or logged; the caller owns the texture and
// gets the reason for a failure in `error`.
std::shared_ptr<const Texture> Resources::DecodeImage(std::span<const uint8_t> bytes, std::string name,
                                                      std::string& error) {
  if (bytes.empty()) {
    error = "no bytes";
    return nullptr;
  }
  auto tex = ToTexture(bytes, std::move(name), error);
  if (!tex) error = "not an image: " + error;
  return tex;
}

void Resources::SetPackagedFolder(std::string dir) {
  C().packaged = std::move(dir);
  // Results from the old folder, including remembered failures, would otherwise still be returned.
  ClearCache();
}

void Resources::SetOverrideFolder(std::string dir) {
  C().override = std::move(dir);
  ClearCache();
}

// Drops only the cache's own references: an asset someone still holds stays alive, and the next
// load of its path makes a second, separate copy.
void Resources::ClearCache() { C().entries.clear(); }

// The folder outranks the extension: with extensions .txt and .json, an override .json wins over a
// packaged .txt. Within one folder the extensions are tried in the order given.
std::optional<std::string> Resources::FindFile(std::string_view path, std::initializer_list<std::string_view> extensions) {
  if (!SafeResourcePath(path)) return std::nullopt;
  const std::string* folders[] = {&C().override, &PackagedFolder()};
  for (const std::string* folder : folders) {
    if (folder->empty()) continue;
    for (std::string_view ext : extensions) {
      std::string file = fmt::format("{}/{}{}", *folder, path, ext);
      std::error_code ec;
      // With an error code the check reports an unreachable file as false instead of throwing.
      if (std::filesystem::is_regular_file(file, ec)) return file;
    }
  }
  return std::nullopt;
}

// A path with no file gives a silent null, while a file that exists but cannot be opened is
// logged.
std::shared_ptr<const TextAsset> Resources::LoadText(std::string_view path) {
  return Cached<TextAsset>("text", path, [&]() -> std::shared_ptr<const TextAsset> {
    auto file = FindFile(path, {".txt", ".json", ".tsv", ".bytes"});
    if (!file) return nullptr;
    auto text = ReadFile(*file);
    if (!text) {
      Log::Error("Resources: cannot read " + *file);
      return nullptr;
    }
    auto asset = std::make_shared<TextAsset>();
    asset->name = BaseName(path);
    asset->text = std::move(*text);
    return asset;
  });
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
  return Cached<Template>("template", path, [&]() -> std::shared_ptr<const Template> {
    auto file = FindFile(path, {".json"});
    if (!file) return nullptr;
    auto text = ReadFile(*file);
    if (!text) {
      Log::Error("Resources: cannot read " + *file);
      return nullptr;
    }
    // A JSON file that is not a template is some other asset: missing, silently.
    Json probe = Json::parse(*text, nullptr, false);
    // Text that is not JSON at all passes this test on purpose of the first condition, so
    // Template::Parse handles it and its error is logged.
    if (!probe.is_discarded() && !(probe.is_object() && probe.contains("template"))) return nullptr;
    std::string error;
    auto t = Template::Parse(std::string(path), *text, error);
    if (!t) Log::Error(fmt::format("Template {} ({}): {}", path, *file, error));
    return t;
  });
}

// No file is a silent null here; a file that will not decode is logged by DecodePng.
std::shared_ptr<const Texture> Resources::LoadTexture(std::string_view path) {
  return Cached<Texture>("texture", path, [&]() -> std::shared_ptr<const Texture> {
    auto file = FindFile(path, {".png"});
    return file ? DecodePng(*file, path) : nullptr;
  });
}

namespace {

// A sprite covering the full picture, one pixel to a unit of its size. `tex` must not be null, and
// it is moved from last because the lines before still read it.
std::shared_ptr<Sprite> WholeTexture(std::shared_ptr<const Texture> tex) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = tex->name;
  sprite->width = static_cast<float>(tex->width);
  sprite->height = static_cast<float>(tex->height);
  sprite->texture = std::move(tex);
  return sprite;
}

// Four non-negative numbers (left, bottom, right, top) in UI units.
bool ReadSides(const Json& j, const char* key, std::array<float, 4>& out, std::string& error) {
  // An absent key is no error and leaves `out` untouched, which for the caller means zeros.
  if (!j.contains(key)) return true;
  const Json& v = j[key];
  if (!v.is_array() || v.size() != 4) {
    error = fmt::format("\"{}\" must be four numbers (left, bottom, right, top)", key);
    return false;
  }
  for (size_t i = 0; i < 4; ++i) {
    // The type is tested first because get<double> throws on a value that is not a number.
    if (!v[i].is_number() || v[i].get<double>() < 0 || v[i].get<double>() > 4096) {
      error = fmt::format("\"{}\" must be four numbers from 0 to 4096", key);
      return false;
    }
    out[i] = v[i].get<float>();
  }
  return true;
}

// The slicing of `sprite` from a .slice file: {"slice": {"border": [l, b, r, t], "outset":
// [l, b, r, t], "densities": [1, 2, 3]}}, sizes in UI units, every part optional. The PNG itself
// is the first density; each further one is a PNG of its own beside it, named path@2x,
// path@0.5x and so on, and the image drawing it picks the one that suits the screen.
bool ApplySlice(Sprite& sprite, std::string_view path, const std::string& text, std::string& error) {
  // Every return of false comes before the sprite is changed. Once the first density is set up,
  // trouble with a further picture only drops that picture, and the slicing still succeeds.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("slice") || !root["slice"].is_object()) {
    error = "expected {\"slice\": {\"border\": [...], ...}}";
    return false;
  }
  const Json& j = root["slice"];
  std::array<float, 4> border{}, outset{};
  if (!ReadSides(j, "border", border, error) || !ReadSides(j, "outset", outset, error)) return false;
  // Without a "densities" list the picture counts as one pixel a unit and no sharper files are
  // looked for.
  std::vector<float> densities{1};
  if (j.contains("densities")) {
    const Json& d = j["densities"];
    if (!d.is_array() || d.empty() || d.size() > 8) {
      error = "\"densities\" must be a list of one to eight numbers";
      return false;
    }
    densities.clear();
    for (const Json& v : d) {
      // Each density must exceed the one before: [1, 2, 2] is refused at the second 2. The check
      // on the list being empty keeps back() from being called for the first item.
      if (!v.is_number() || v.get<double>() < 0.25 || v.get<double>() > 8 ||
          (!densities.empty() && v.get<float>() <= densities.back())) {
        error = "\"densities\" must rise, from 0.25 to 8 pixels a unit";
        return false;
      }
      densities.push_back(v.get<float>());
    }
  }
  // Borders are in units and pictures in pixels: left 10 and right 12 at density 2 need (10 + 12)
  // * 2 = 44 pixels of width. Exactly 44 still fits, leaving no middle.
  auto fits = [&](const Sprite& s, float ppu) {
    return (border[0] + border[2]) * ppu <= s.width && (border[1] + border[3]) * ppu <= s.height;
  };
  // Stores the sides in this picture's own pixels, so a border of 10 units becomes 20 at density 2
  // and covers the same size on screen.
  auto setUp = [&](Sprite& s, float ppu) {
    s.pixelsPerUnit = ppu;
    for (size_t i = 0; i < 4; ++i) {
      s.border[i] = border[i] * ppu;
      s.outset[i] = outset[i] * ppu;
    }
  };
  // The first listed density describes the PNG at `path` itself, whatever its value. If the
  // borders do not fit there, the whole slicing is refused.
  const float first = densities.front();
  if (!fits(sprite, first)) {
    error = fmt::format("the borders do not fit the {}x{} picture", sprite.width, sprite.height);
    return false;
  }
  setUp(sprite, first);
  for (size_t i = 1; i < densities.size(); ++i) {
    std::string sharperPath = fmt::format("{}@{:g}x", path, densities[i]);
    // Only the header now: the pixels are read when a screen first draws at this density
    // (the main screen's logo at 2x and 3x was four fifths of the start-up's work, and 14 MB).
    auto file = Resources::FindFile(sharperPath, {".png"});
    int width = 0, height = 0;
    std::string why;
    if (!file) {
      Log::Warning(fmt::format("Resources: the sprite {} has no picture {}; it draws from the ones it has", path,
                               sharperPath));
      continue;
    }
    if (!ReadPngSize(*file, width, height, why)) {
      Log::Error(fmt::format("Resources: cannot read the image {}: {}", *file, why));
      continue;
    }
    auto s = std::make_shared<Sprite>();
    s->name = BaseName(sharperPath);
    s->width = static_cast<float>(width);
    s->height = static_cast<float>(height);
    // Captures by value, since it runs after this function has returned. The size is compared
    // again because the borders were checked against the header's numbers, and a picture of
    // another size would be cut in the wrong places.
    s->load = [sharperPath, where = *file, width, height]() -> std::shared_ptr<const Texture> {
      auto tex = Resources::LoadTexture(sharperPath);
      if (tex && (tex->width != width || tex->height != height)) {
        Log::Error(fmt::format("Resources: the image {} changed size since it was listed ({}x{}, now {}x{}); it is "
                               "not drawn",
                               where, width, height, tex->width, tex->height));
        return nullptr;
      }
      return tex;
    };
    const float ppu = densities[i];
    if (!fits(*s, ppu)) {
      Log::Warning(fmt::format("Resources: the borders of {} do not fit {}; it is left out", path, sharperPath));
      continue;
    }
    setUp(*s, ppu);
    // Pictures are added in rising density, because the list rises; a skipped one leaves a gap but
    // keeps the order.
    sprite.sharper.push_back(std::move(s));
  }
  return true;
}

}  // namespace

// Without a .slice file the sprite is simply the whole texture. Without a texture there is no
// sprite, even if a .slice file exists.
std::shared_ptr<const Sprite> Resources::LoadSprite(std::string_view path) {
  return Cached<Sprite>("sprite", path, [&]() -> std::shared_ptr<const Sprite> {
    auto tex = LoadTexture(path);
    if (!tex) return nullptr;
    auto sprite = WholeTexture(tex);
    if (auto file = FindFile(path, {".slice"})) {
      auto text = ReadFile(*file);
      std::string error = "cannot read it";
      // The slicing works on a copy that replaces the sprite only on success.
      Sprite sliced = *sprite;
      if (text && ApplySlice(sliced, path, *text, error)) {
        *sprite = std::move(sliced);
      } else {
        // The picture still draws, stretched as a whole.
        Log::Error(fmt::format("Resources: the slicing of the sprite {} ({}) is not used: {}", path, *file, error));
      }
    }
    return sprite;
  });
}

// Strict, unlike configurations: one wrong value, unknown key or missing texture rejects the whole
// material, and the null is cached.
std::shared_ptr<const Material> Resources::LoadMaterial(std::string_view path) {
  return Cached<Material>("material", path, [&]() -> std::shared_ptr<const Material> {
    auto file = FindFile(path, {".mat"});
    if (!file) return nullptr;
    auto text = ReadFile(*file);
    // An unreadable file becomes a null value, which the object check below rejects with the same
    // message as a malformed one.
    Json j = text ? Json::parse(*text, nullptr, false) : Json();
    auto bad = [&](const std::string& what) -> std::shared_ptr<const Material> {
      Log::Error(fmt::format("Material {} ({}): {}", path, *file, what));
      return nullptr;
    };
    if (j.is_discarded() || !j.is_object() || !j.contains("material") || !j["material"].is_object()) {
      return bad("expected {\"material\": {...}}");
    }
    const Json& m = j["material"];
    auto mat = std::make_shared<Material>();
    mat->name = BaseName(path);
    std::string e;
    // Json keeps object keys sorted, so they are visited in that order and not in the file's. A
    // "floats" or "colors" that is not an object falls through to the unknown-key message.
    for (auto it = m.begin(); it != m.end(); ++it) {
      const std::string& key = it.key();
      const Json& v = it.value();
      if (key == "shader") {
        if (!v.is_string()) return bad("\"shader\" must be a text");
        mat->shader = v.get<std::string>();
      } else if (key == "color") {
        Color c;
        if (!FloatsCodec<Color>::Parse(v, c, e)) return bad("\"color\": " + e);
        mat->setColor(c);
      } else if (key == "texture") {
        if (!v.is_string()) return bad("\"texture\" must be a resource path");
        mat->mainTexture = LoadTexture(v.get<std::string>());
        if (!mat->mainTexture) return bad("missing texture '" + v.get<std::string>() + "'");
      } else if (key == "floats" && v.is_object()) {
        for (auto f = v.begin(); f != v.end(); ++f) {
          if (!f.value().is_number()) return bad("float property " + f.key() + " must be a number");
          mat->SetFloat(f.key(), f.value().get<float>());
        }
      } else if (key == "colors" && v.is_object()) {
        for (auto f = v.begin(); f != v.end(); ++f) {
          Color c;
          if (!FloatsCodec<Color>::Parse(f.value(), c, e)) return bad("colour property " + f.key() + ": " + e);
          mat->SetColor(f.key(), c);
        }
      } else {
        return bad("unknown key \"" + key + "\"");
      }
    }
    return mat;
  });
}

// The type is looked up before the cache because its name is part of the key. An unregistered type
// is therefore not remembered, and a load after registering it can succeed.
std::shared_ptr<const void> Resources::LoadConfig(std::string_view path, std::type_index type) {
  const ConfigTypeInfo* info = TypeRegistry::FindConfig(type);
  if (!info) {
    Log::Error(fmt::format("Resources: configuration type for {} is not registered", path));
    return nullptr;
  }
  return Cached<void>(("config:" + info->name).c_str(), path, [&]() -> std::shared_ptr<const void> {
    auto file = FindFile(path, {".asset"});
    if (!file) return nullptr;
    auto text = ReadFile(*file);
    Json j = text ? Json::parse(*text, nullptr, false) : Json();
    if (j.is_discarded() || !j.is_object() || !j.contains("config") || !j["config"].is_string()) {
      Log::Error(fmt::format("Configuration {} ({}): expected {{\"config\": \"Type\", ...}}", path, *file));
      return nullptr;
    }
    // Silent, and cached under the requested type only, so the same path can still load as the
    // type it names.
    if (j["config"].get<std::string>() != info->name) return nullptr;  // an asset of another type
    // Starts from a newly created object; a field that the file leaves out keeps the value it was
    // created with.
    std::shared_ptr<void> object = info->create();
    BindContext ctx;
    ctx.source = std::string(path);
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "config") continue;
      const FieldInfo* field = info->findField(it.key());
      std::string e = field ? "" : "no such field";
      // A bad or unknown field is logged and passed over, and the object is still returned with
      // the others applied.
      if (!field || !field->read(object.get(), it.value(), ctx, e)) {
        Log::Error(fmt::format("Configuration {} ({}): {}.{}: {}", path, *file, info->name, it.key(), e));
      }
    }
    return object;
  });
}

namespace codec {
// These definitions let the field codecs load assets without their header depending on Resources.
std::shared_ptr<const Texture> LoadTextureAsset(const std::string& path) { return Resources::LoadTexture(path); }
std::shared_ptr<const Sprite> LoadSpriteAsset(const std::string& path) { return Resources::LoadSprite(path); }
std::shared_ptr<const Material> LoadMaterialAsset(const std::string& path) { return Resources::LoadMaterial(path); }
std::shared_ptr<const TextAsset> LoadTextAsset(const std::string& path) { return Resources::LoadText(path); }
std::shared_ptr<const Template> LoadTemplateAsset(const std::string& path) { return Resources::LoadTemplate(path); }
std::shared_ptr<const void> LoadConfigAsset(const std::string& path, std::type_index type) {
  return Resources::LoadConfig(path, type);
}
}  // namespace codec

}  // namespace engine
