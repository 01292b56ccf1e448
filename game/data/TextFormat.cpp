/*
 * Fills the placeholders of a text from variant arguments. Their types are known only at run time,
 * so each is unpacked into a dynamic argument store before formatting. A text that fails to format
 * comes back unchanged.
 */
#include "game/data/TextFormat.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <set>
#include <type_traits>

#include "engine/core/Log.h"

std::string TextFormat::Composite(std::string_view format, const MsgArgs& args) {
  fmt::dynamic_format_arg_store<fmt::format_context> store;
  store.reserve(args.size(), 0);
  for (const MsgArg& arg : args) {
    std::visit(
        [&](const auto& value) {
          using V = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<V, std::monostate>) {
            // The empty value still takes a slot. Without it later arguments would move down, and
            // with an empty first argument and 5 as the second, "{1}" would no longer find the 5.
            store.push_back(std::string_view());  // a missing argument shows as nothing
          } else {
            store.push_back(value);
          }
        },
        arg);
  }
  try {
    return fmt::vformat(fmt::string_view(format.data(), format.size()), store);
  } catch (const fmt::format_error& e) {
    // Labels format again on every language change; one report per text is enough.
    static std::set<std::string, std::less<>> reported;
    // insert reports true only the first time a text is added, so repeats skip the log.
    if (reported.insert(std::string(format)).second) {
      engine::Log::Error(
          fmt::format("Text \"{0}\" does not format with {1} argument(s): {2}; it is shown as written",
                      format, args.size(), e.what()));
    }
    return std::string(format);
  }
}
