#pragma once
#include <string>
#include <string_view>

#include "game/shell/BroadcastCallBack.h"

/// Fills the numbered placeholders ({0}, {1}, ...) of a user-interface text.
class TextFormat {
 public:
  /// `format` with its placeholders replaced by `args`. A text that does not format with these
  /// arguments (a stray brace, a placeholder beyond the last argument) is reported once and
  /// comes back unchanged: a label with its placeholders showing beats a blank one.
  [[nodiscard]] static std::string Composite(std::string_view format, const MsgArgs& args);
};
