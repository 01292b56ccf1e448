/*
 * Fills one table of SDL2 function pointers for the process, on the first call of Load() or
 * Loaded(), and hands out that same table afterwards. A failed attempt is kept as well, so later
 * calls get the same reason without trying again.
 */
#include "engine/platform/SdlLibrary.h"

#include <cassert>

#include "engine/platform/LoadedTable.h"
#ifndef __EMSCRIPTEN__
#include "engine/platform/SharedLibrary.h"
#endif

namespace engine {

namespace {

LoadedTable<SdlLibrary> Open() {
  LoadedTable<SdlLibrary> loaded;
  SdlLibrary& sdl = loaded.functions;
#ifdef __EMSCRIPTEN__
#define SHARK_SDL_ADDRESS(name) sdl.name = &::SDL_##name;
  SHARK_SDL_FUNCTIONS(SHARK_SDL_ADDRESS)
#undef SHARK_SDL_ADDRESS
#else
  SharedLibrary library;
  std::string why;
  bool ok = library.open(SdlLibrary::kSoname, why);
// The `ok &&` stops at the first failure, so `why` still names that one when the error is put
// together.
#define SHARK_SDL_RESOLVE(name) ok = ok && library.resolve(sdl.name, "SDL_" #name, why);
  SHARK_SDL_FUNCTIONS(SHARK_SDL_RESOLVE)
#undef SHARK_SDL_RESOLVE
  if (!ok) loaded.error = "SDL2 cannot be loaded: " + why;
#endif
  return loaded;
}

const LoadedTable<SdlLibrary>& Library() {
  static const LoadedTable<SdlLibrary> loaded = Open();
  return loaded;
}

}  // namespace

const SdlLibrary* SdlLibrary::Load(std::string& error) { return Library().get(error); }

const SdlLibrary& SdlLibrary::Loaded() {
  const auto& loaded = Library();
  assert(loaded.error.empty() &&
         "SdlLibrary::Loaded() before a window or a device opened it: call Load() first");
  return loaded.functions;
}

}  // namespace engine
