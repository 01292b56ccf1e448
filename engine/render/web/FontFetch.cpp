// The browser page packs only DejaVu; the CJK and emoji faces are served beside it under
// fonts/ and fetched the first time a label needs one of their glyphs. The fetch runs in the
// browser and calls back on the main thread between frames (the page never blocks on it).
#include "engine/render/FontFetch.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct Request {
  std::string path;
  std::string url;
  std::function<void(bool)> done;
};

void Finish(emscripten_fetch_t* fetch, bool ok) {
  std::unique_ptr<Request> request(static_cast<Request*>(fetch->userData));
  if (ok) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(request->path).parent_path(), ec);
    // Written under another name and renamed, so a face is never opened half written.
    const std::string partial = request->path + ".part";
    FILE* f = std::fopen(partial.c_str(), "wb");
    ok = f && std::fwrite(fetch->data, 1, static_cast<size_t>(fetch->numBytes), f) == fetch->numBytes;
    if (f) ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(partial.c_str(), request->path.c_str()) == 0;
    if (!ok) Log::Error("Text: cannot store the fetched font " + request->path);
    // The page's service worker keeps a face fetched before it was in charge (offline.js).
    // clang-format off
    if (ok) EM_ASM({ if (Module.onFontFetched) Module.onFontFetched(UTF8ToString($0)); }, request->url.c_str());
    // clang-format on
  } else {
    Log::Warning("Text: cannot fetch the font fonts/" + std::filesystem::path(request->path).filename().string() +
                 " (HTTP " + std::to_string(fetch->status) + "); letters that only it has draw as boxes");
  }
  emscripten_fetch_close(fetch);
  request->done(ok);
}

}  // namespace

bool FetchFontFile(const std::string& path, std::function<void(bool)> done) {
  const std::string url = "fonts/" + std::filesystem::path(path).filename().string();
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.userData = std::make_unique<Request>(Request{path, url, std::move(done)}).release();  // back in Finish
  attr.onsuccess = [](emscripten_fetch_t* f) { Finish(f, f->status == 200); };
  attr.onerror = [](emscripten_fetch_t* f) { Finish(f, false); };
  Log::Info("Text: fetching " + url);
  return emscripten_fetch(&attr, url.c_str()) != nullptr;
}

}  // namespace engine
