#include "engine/net/CurlLibrary.h"

#include <fmt/format.h>

#include <csignal>

#include "engine/core/Log.h"
#include "engine/platform/LoadedTable.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

LoadedTable<CurlLibrary> Open() {
  LoadedTable<CurlLibrary> loaded;
  CurlLibrary& curl = loaded.functions;
  SharedLibrary library;
  std::string why;
  bool ok = library.open(CurlLibrary::kSoname, why);
#define SHARK_CURL_RESOLVE(name) ok = ok && library.resolve(curl.name, "curl_" #name, why);
  SHARK_CURL_FUNCTIONS(SHARK_CURL_RESOLVE)
#undef SHARK_CURL_RESOLVE
  if (ok && curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    ok = false;
    why = "curl_global_init failed";
  }
  if (!ok) {
    loaded.error = fmt::format("libcurl cannot be loaded ({})", why);
    Log::Error(fmt::format("No network: {}; every request fails and the game plays offline", loaded.error));
    return loaded;
  }
  // Transfers run with CURLOPT_NOSIGNAL (libcurl must not touch signals while other threads,
  // such as the audio thread, run), so a TLS write to a connection the server closed would
  // raise SIGPIPE and end the game. Ignore it, unless the host installed a handler of its own.
  struct sigaction old {};
  if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
  return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Load(std::string& error) {
  static const LoadedTable<CurlLibrary> loaded = Open();
  return loaded.get(error);
}

}  // namespace engine
