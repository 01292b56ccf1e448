/*
 * Turns the table of typed values into versioned JSON text and back. Each value is an object with
 * one member named after its kind, so an int and a float stay distinct across a restart. Serialize
 * lays the text out by hand and uses the JSON library for quoting and float digits. Parse is
 * strict: it looks for duplicate keys while parsing, then checks the top level, the version and
 * each entry, and stops at the first problem with the reason in `error`, never returning part of a
 * table.
 */
#include "engine/prefs/PrefsFile.h"

#include <fmt/format.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace engine {

namespace {

using Json = nlohmann::json;

// Keys come from a parsed file or a checked setter, so they are valid UTF-8 and dump cannot throw.
std::string Quote(std::string_view text) { return Json(std::string(text)).dump(); }

std::string ValueText(const PrefsValue& value) {
  if (const int* i = std::get_if<int>(&value)) return fmt::format("{{\"int\": {}}}", *i);
  if (const float* f = std::get_if<float>(&value)) {
    // Widening to double is exact and dump writes enough digits to restore it, so the cast in
    // ReadValue gives the same float back: 0.1f is written as 0.10000000149011612.
    return fmt::format("{{\"float\": {}}}", Json(static_cast<double>(*f)).dump());
  }
  return fmt::format("{{\"string\": {}}}", Quote(std::get<std::string>(value)));
}

std::optional<PrefsValue> ReadValue(const std::string& key, const Json& entry, std::string& error) {
  // Both a bare 5 and an object with two kinds are refused; past this check begin() is certain to
  // have a member.
  if (!entry.is_object() || entry.size() != 1) {
    error =
        fmt::format("the value of {} is not one of {{\"int\": ...}}, {{\"float\": ...}}, {{\"string\": ...}}",
                    Quote(key));
    return std::nullopt;
  }
  const auto member = entry.begin();
  const std::string& kind = member.key();
  const Json& value = member.value();
  if (kind == "int") {
    // A literal such as 5.0 parses as a float and is refused here, even without a fraction.
    if (!value.is_number_integer()) {
      // Numbers are quoted as read (only digits and signs); other values by their type only.
      error = value.is_number()
                  ? fmt::format("{} is marked int but holds {}", Quote(key), value.dump())
                  : fmt::format("{} is marked int but holds a {}", Quote(key), value.type_name());
      return std::nullopt;
    }
    // The library stores non-negative integers as unsigned, so each form is compared in its own
    // type. Read as int64_t, 18446744073709551615 would become -1 and pass; here it is refused, as
    // is 2147483648.
    bool inRange = value.is_number_unsigned()
                       ? value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                       : value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX;
    if (!inRange) {
      error = fmt::format("the int {} of {} is out of range", value.dump(), Quote(key));
      return std::nullopt;
    }
    return PrefsValue(static_cast<int>(value.get<int64_t>()));
  }
  if (kind == "float") {
    // Integers are welcome too: {"float": 3} reads as 3.0f.
    if (!value.is_number()) {
      error = fmt::format("{} is marked float but holds a {}", Quote(key), value.type_name());
      return std::nullopt;
    }
    double d = value.get<double>();
    // Converting a double outside the float range is undefined behaviour, so check first.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) {
      error = fmt::format("the float {} of {} is out of range", value.dump(), Quote(key));
      return std::nullopt;
    }
    return PrefsValue(static_cast<float>(d));
  }
  if (kind == "string") {
    if (!value.is_string()) {
      error = fmt::format("{} is marked string but holds a {}", Quote(key), value.type_name());
      return std::nullopt;
    }
    return PrefsValue(value.get<std::string>());
  }
  error = fmt::format("{} has the unknown kind {}", Quote(key), Quote(kind));
  return std::nullopt;
}

}  // namespace

std::string PrefsFile::Serialize(const PrefsValues& values) {
  std::string text = fmt::format("{{\n  \"version\": {},\n  \"values\": {{", kVersion);
  // The first entry gets only a line break and later ones a comma before it, so no comma trails
  // the last.
  const char* separator = "\n";
  for (const auto& [key, value] : values) {
    text += separator;
    text += "    ";
    text += Quote(key);
    text += ": ";
    text += ValueText(value);
    separator = ",\n";
  }
  // An empty table closes on the same line, as "values": {}.
  text += values.empty() ? "}\n}\n" : "\n  }\n}\n";
  return text;
}

std::optional<PrefsValues> PrefsFile::Parse(std::string_view bytes, std::string& error) {
  if (bytes.empty()) {
    error = "it is empty";
    return std::nullopt;
  }

  // The JSON library keeps the last of duplicate keys without a word; in a preferences file that
  // would drop a value silently, so the parser callback watches for them.
  std::vector<std::set<std::string>> openObjects;
  std::optional<std::string> duplicate;
  // Keeps one set of keys for each object still open, so "int" may occur under many keys while a
  // repeat within one object is caught.
  auto watch = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: openObjects.emplace_back(); break;
      case Json::parse_event_t::object_end:
        if (!openObjects.empty()) openObjects.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!openObjects.empty() && !openObjects.back().insert(parsed.get<std::string>()).second &&
            !duplicate) {
          duplicate = parsed.get<std::string>();
        }
        break;
      default: break;
    }
    // Returning false would make the parser drop the value.
    return true;
  };

  Json root;
  try {
    root = Json::parse(bytes.begin(), bytes.end(), watch);
  } catch (const Json::parse_error& e) {
    // The library's own message quotes the bytes it read; those may be anything, so only the
    // position is reported.
    if (e.byte > bytes.size()) {
      error = fmt::format("it ends after {} bytes in the middle of the JSON text", bytes.size());
    } else {
      error = fmt::format("it is not valid UTF-8 JSON (error at byte {})", e.byte);
    }
    return std::nullopt;
  } catch (const Json::exception&) {
    // Parse errors were caught above; this is for numbers such as 1e999 that overflow a double.
    error = "it holds a number too large to read";
    return std::nullopt;
  }
  if (duplicate) {
    error = fmt::format("the key {} appears twice", Quote(*duplicate));
    return std::nullopt;
  }

  if (!root.is_object()) {
    error = fmt::format("the top level is a JSON {}, not an object", root.type_name());
    return std::nullopt;
  }
  for (const auto& [name, member] : root.items()) {
    if (name != "version" && name != "values") {
      // Ignoring it would lose it at the next save, since Serialize writes only these two members.
      error = fmt::format("it has the unknown member {}", Quote(name));
      return std::nullopt;
    }
  }
  auto version = root.find("version");
  if (version == root.end()) {
    error = "\"version\" is missing";
    return std::nullopt;
  }
  // The type is checked as well because the library's comparison treats an integer and an equal
  // float as the same.
  if (!version->is_number_integer() || *version != kVersion) {
    error = fmt::format("it has version {}; this build reads version {}", version->dump(), kVersion);
    return std::nullopt;
  }
  auto entries = root.find("values");
  if (entries == root.end() || !entries->is_object()) {
    error = entries == root.end()
                ? "\"values\" is missing"
                : fmt::format("\"values\" is a JSON {}, not an object", entries->type_name());
    return std::nullopt;
  }

  // Filled separately, so one bad entry rejects the whole file.
  PrefsValues values;
  for (const auto& [key, entry] : entries->items()) {
    std::optional<PrefsValue> value = ReadValue(key, entry, error);
    if (!value) return std::nullopt;
    values.emplace(key, std::move(*value));
  }
  return values;
}

bool PrefsFile::IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t codePoint = 0;
    // The lowest code point that needs this length; anything below it is an overlong form.
    uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, codePoint = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, codePoint = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
    } else {
      return false;
    }
    // Checked before the loop, which would otherwise read past the end of a cut-off sequence.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // C0 80 decodes to 0, below 0x80, and F4 90 80 80 to 0x110000, above the Unicode limit; the
    // last range is the UTF-16 surrogates.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

}  // namespace engine
