#include "engine/platform/StorageFlush.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

void StorageFlush::Written() noexcept {
#ifdef __EMSCRIPTEN__
  // The page's script writes the data folder back to IndexedDB (coalescing writes that come
  // while one is under way).
  EM_ASM({
    if (Module.storageWritten) Module.storageWritten();
  });
#endif
}

}  // namespace engine
