// Feeds arbitrary bytes to the template parser and checker: it must reject or accept them
// without crashing, and an accepted template must instantiate.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "game/GameTypes.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  engine::Engine engine;
  RegisterGameTypes();
  std::string error;
  auto t = engine::Template::Parse("Fuzz/Input", std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (t) engine::Instantiate(*t);
  engine.frame(1.0 / 60.0);
  return 0;
}
