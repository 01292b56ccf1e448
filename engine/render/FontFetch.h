#pragma once
#include <functional>
#include <string>

namespace engine {

/// Fetches a font file that the host does not hold yet into `path` of its file system, and
/// calls `done` on the main thread, between frames, with whether it arrived. Only the browser
/// page fetches fonts (it serves them beside itself, under fonts/); elsewhere the call
/// returns false and `done` is never called, since the system's font packages hold the files.
bool FetchFontFile(const std::string& path, std::function<void(bool arrived)> done);

/// What the text cache fetches fonts with: FetchFontFile, or a test's stand-in.
using FontFetcher = std::function<bool(const std::string& path, std::function<void(bool arrived)> done)>;

}  // namespace engine
