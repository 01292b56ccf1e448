// Feeds arbitrary bytes to the preferences file reader. Besides never crashing, whatever the
// reader accepts must come back unchanged from a write and a second read: a file the game loads
// and saves again must not lose or alter anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/PrefsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<engine::PrefsValues> values = engine::PrefsFile::Parse(bytes, error);
  if (!values) {
    if (error.empty() || !engine::PrefsFile::IsValidUtf8(error)) std::abort();
    return 0;
  }
  const std::string written = engine::PrefsFile::Serialize(*values);
  std::optional<engine::PrefsValues> reread = engine::PrefsFile::Parse(written, error);
  if (!reread || reread->size() != values->size()) std::abort();
  for (auto a = values->begin(), b = reread->begin(); a != values->end(); ++a, ++b) {
    if (a->first != b->first || a->second.index() != b->second.index()) std::abort();
    // Floats compared by bits: -0.0 must stay -0.0.
    if (const float* f = std::get_if<float>(&a->second)) {
      float g = std::get<float>(b->second);
      if (std::memcmp(f, &g, sizeof g) != 0) std::abort();
    } else if (a->second != b->second) {
      std::abort();
    }
  }
  if (engine::PrefsFile::Serialize(*reread) != written) std::abort();
  return 0;
}
