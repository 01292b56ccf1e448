#pragma once
#include <cstdint>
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
