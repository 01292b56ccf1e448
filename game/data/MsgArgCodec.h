/*
 * Converts between JSON values and MsgArg. Check and Read share Parse, so both accept the same
 * values, and Write turns the held alternative back into JSON.
 */
#pragma once
// Template fields holding bus-style arguments (a label's format arguments): JSON null, true or
// false, whole numbers, other numbers and strings.
#include <limits>
#include <string>

#include "engine/assets/FieldCodec.h"
#include "game/shell/BroadcastCallBack.h"

namespace engine {

template <>
struct FieldCodec<MsgArg> {
  static bool Check(const Json& v, const CheckContext&, std::string& e) {
    // Parsed into a throwaway, since a check has no target to fill.
    MsgArg tmp;
    return Parse(v, tmp, e);
  }
  static bool Read(const Json& v, MsgArg& out, BindContext&, std::string& e) { return Parse(v, out, e); }
  static bool Parse(const Json& v, MsgArg& out, std::string& e) {
    if (v.is_null()) {
      out = std::monostate{};
    } else if (v.is_boolean()) {
      out = v.get<bool>();
    } else if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
               v.get<long long>() <= std::numeric_limits<int>::max()) {
      out = static_cast<int>(v.get<long long>());
    } else if (v.is_number()) {
      // Takes fractions and integers too large for int: 7 stays an int, while 3000000000 and 2.0
      // become doubles.
      out = v.get<double>();
    } else if (v.is_string()) {
      out = v.get<std::string>();
    } else {
      // Arrays and objects end here, and `out` keeps its former value.
      e = "expected null, true, false, a number or a string";
      return false;
    }
    return true;
  }
  static Json Write(const MsgArg& v) {
    return std::visit(
        [](const auto& value) -> Json {
          // std::monostate has no JSON form of its own, so it is written as null, which Parse
          // reads back as std::monostate.
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
            return nullptr;
          } else {
            return value;
          }
        },
        v);
  }
};

}  // namespace engine
