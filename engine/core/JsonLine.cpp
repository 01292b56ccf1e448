/*
 * Appends JSON tokens directly to one string and keeps a flag per open object to decide where
 * commas go. Keys, values and opening braces first pass through separate(), which writes a comma
 * if the current object already has a member and no key is waiting for its value. Well-formed
 * strings are escaped here, while broken ones and finite doubles are formatted by nlohmann::json.
 * Callers must balance the braces and follow each key with one value; asserts check the nesting
 * depth alone.
 */
#include "engine/core/JsonLine.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// The length of the well-formed UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  // The bound is tested before the byte is read, so a sequence cut off at the end of the text
  // counts as broken.
  const auto continuation = [&](size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
  const unsigned char lead = byte(i);
  // 0xC0 and 0xC1 are excluded because they could encode nothing but values below 0x80, which must
  // take one byte.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(i + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(i + 1) || !continuation(i + 2)) return 0;
    const unsigned char second = byte(i + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
    if (lead == 0xED && second > 0x9F) return 0;   // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return 0;
    const unsigned char second = byte(i + 1);
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

bool ValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = Utf8Length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

JsonLine::JsonLine() { text_.reserve(512); }

void JsonLine::clear() noexcept {
  text_.clear();
  // hasMember_ needs no reset, since beginObject() clears the slot it opens.
  depth_ = 0;
  afterKey_ = false;
}

// For {"a":1,"b":2}, key a finds the flag false and sets it, value 1 just consumes afterKey_, and
// key b finds the flag true and writes the comma.
void JsonLine::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (depth_ > 0) {
    if (hasMember_[depth_ - 1]) text_ += ',';
    hasMember_[depth_ - 1] = true;
  }
}

void JsonLine::beginObject() {
  assert(depth_ < kMaxDepth);
  // Must run before depth_ grows, because the comma belongs to the enclosing object.
  separate();
  text_ += '{';
  hasMember_[depth_++] = false;
}

void JsonLine::endObject() {
  assert(depth_ > 0);
  --depth_;
  text_ += '}';
}

void JsonLine::key(std::string_view name) {
  separate();
  quoted(name);
  text_ += ':';
  afterKey_ = true;
}

void JsonLine::value(std::string_view text) {
  separate();
  quoted(text);
}

void JsonLine::value(int64_t number) {
  separate();
  // The longest int64_t takes 20 characters with its minus sign, so the conversion cannot run out
  // of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text_.append(digits, end);
}

void JsonLine::value(double number) {
  separate();
  if (!std::isfinite(number)) {
    text_ += "null";
    return;
  }
  // The library's own shortest form ("1.0", "1e+20"), so numbers read back and compare the same.
  char digits[64];
  char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
  text_.append(digits, end);
}

void JsonLine::value(bool flag) {
  separate();
  text_ += flag ? "true" : "false";
}

void JsonLine::quoted(std::string_view text) {
  if (!ValidUtf8(text)) {
    // Rare: let the library replace the broken sequences exactly as it does elsewhere.
    text_ += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  text_ += '"';
  for (char c : text) {
    switch (c) {
      case '"': text_ += "\\\""; break;
      case '\\': text_ += "\\\\"; break;
      case '\b': text_ += "\\b"; break;
      case '\f': text_ += "\\f"; break;
      case '\n': text_ += "\\n"; break;
      case '\r': text_ += "\\r"; break;
      case '\t': text_ += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          const auto code = static_cast<unsigned char>(c);
          text_ += "\\u00";
          text_ += kHex[code >> 4];
          text_ += kHex[code & 0xF];
        } else {
          text_ += c;
        }
    }
  }
  text_ += '"';
}

}  // namespace engine
