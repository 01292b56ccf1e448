/*
 * Refuses each request at once, ignoring the path and callback.
 */
#include "engine/render/FontFetch.h"

namespace engine {

bool FetchFontFile(const std::string&, std::function<void(bool)>) { return false; }

}  // namespace engine
