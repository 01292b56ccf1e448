// Feeds an arbitrary response to the HTTP handling: the head line by line (status line, header
// fields) as the transfer delivers it, and the body after the blank line to the kit's error-body
// reader. Besides never crashing or throwing: a status is 0 or three digits, a reason and a
// header carry no line breaks or control characters into error texts and logs, and names
// compare the same either way round.
#include <string>

#include "engine/net/ResponseHead.h"
#include "kit/core/WebRequestHelper.h"
#include "support/FuzzCheck.h"

namespace {

bool Printable(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  using engine::ResponseHead;
  const std::string_view text = fuzz::Text(data, size);
  size_t start = 0;
  std::string previousName;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end + 1 - start);
    start = end + 1;
    if (ResponseHead::Trim(line).empty()) {
      // The head ends at the blank line; an error body follows.
      (void)Quellio::Lumakit::Core::WebRequestHelper::ParseError(std::string(text.substr(std::min(start, text.size()))));
      break;
    }
    if (auto status = ResponseHead::ParseStatusLine(line)) {
      fuzz::Check(status->code == 0 || (status->code >= 100 && status->code <= 999), "a status is three digits");
      fuzz::Check(Printable(status->reason), "a reason is printable");
      continue;
    }
    if (auto field = ResponseHead::ParseField(line)) {
      const auto& [name, value] = *field;
      fuzz::Check(!name.empty() && name.find(':') == std::string::npos, "a header has a name without a colon");
      fuzz::Check(ResponseHead::Trim(name) == name && ResponseHead::Trim(value) == value, "names and values are trimmed");
      fuzz::Check(name.find('\n') == std::string::npos && value.find('\n') == std::string::npos,
                  "a header stays on its line");
      fuzz::Check(ResponseHead::SameName(name, name), "a name is its own");
      fuzz::Check(ResponseHead::SameName(name, previousName) == ResponseHead::SameName(previousName, name),
                  "names compare the same either way round");
      previousName = name;
    }
  }
  return 0;
}
