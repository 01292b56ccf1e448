#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// Builds one compact JSON text in a buffer it keeps between lines, so writing a line of a
/// JSON-lines file costs no allocation once the buffer has grown to the longest line. The text
/// is byte for byte what nlohmann::json's dump() gives for the same object (no indent, UTF-8
/// kept, invalid UTF-8 replaced), so files written either way read the same.
/// Keys and values come in order: key() then one value or a nested object.
class JsonLine {
 public:
  JsonLine();

  /// Starts a new text, dropping the previous one (its storage stays).
  void clear() noexcept;
  void beginObject();
  void endObject();
  void key(std::string_view name);
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(int64_t number);
  void value(double number);
  void value(bool flag);

  /// Writes `items` as members: one per name, where the name first comes, holding the name's
  /// last value, as a map filled from them in order would hold them.
  template <class Item, class NameOf, class WriteValue>
  void members(std::span<const Item> items, NameOf nameOf, WriteValue writeValue) {
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string_view name = nameOf(items[i]);
      bool seen = false;
      for (size_t j = 0; j < i && !seen; ++j) seen = nameOf(items[j]) == name;
      if (seen) continue;
      size_t last = i;
      for (size_t j = i + 1; j < items.size(); ++j) {
        if (nameOf(items[j]) == name) last = j;
      }
      key(name);
      writeValue(items[last]);
    }
  }

  [[nodiscard]] std::string_view text() const noexcept { return text_; }

 private:
  static constexpr int kMaxDepth = 8;

  void separate();
  void quoted(std::string_view text);

  std::string text_;
  bool hasMember_[kMaxDepth] = {};  // per open object: a member written, so the next needs a comma
  int depth_ = 0;
  bool afterKey_ = false;
};

}  // namespace engine
