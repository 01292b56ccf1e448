#include "engine/platform/SdlLibrary.h"

#include <cassert>

#ifndef __EMSCRIPTEN__
#include "engine/platform/SharedLibrary.h"
#endif

namespace engine {

namespace {

struct OpenedLibrary {
  SdlLibrary functions;
  std::string error;  // empty once loaded
};

OpenedLibrary Open() {
  OpenedLibrary loaded;
  SdlLibrary& sdl = loaded.functions;
#ifdef __EMSCRIPTEN__
#define SHARK_SDL_ADDRESS(name) sdl.name = &::SDL_##name;
  SHARK_SDL_FUNCTIONS(SHARK_SDL_ADDRESS)
#undef SHARK_SDL_ADDRESS
#else
  SharedLibrary library;
  std::string why;
  bool ok = library.open(SdlLibrary::kSoname, why);
#define SHARK_SDL_RESOLVE(name) ok = ok && library.resolve(sdl.name, "SDL_" #name, why);
  SHARK_SDL_FUNCTIONS(SHARK_SDL_RESOLVE)
#undef SHARK_SDL_RESOLVE
  if (!ok) loaded.error = "SDL2 cannot be loaded: " + why;
#endif
  return loaded;
}

const OpenedLibrary& Library() {
  static const OpenedLibrary loaded = Open();
  return loaded;
}

}  // namespace

const SdlLibrary* SdlLibrary::Load(std::string& error) {
  const OpenedLibrary& loaded = Library();
  if (!loaded.error.empty()) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.functions;
}

const SdlLibrary& SdlLibrary::Loaded() {
  const auto& loaded = Library();
  assert(loaded.error.empty() &&
         "SdlLibrary::Loaded() before a window or a device opened it: call Load() first");
  return loaded.functions;
}

}  // namespace engine
