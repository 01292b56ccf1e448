#pragma once
// Inside engine/net only: the network module's view of libcurl.
#include <curl/curl.h>

#include <string>

namespace engine {

// Every libcurl function the network module calls, without the "curl_" prefix.
#define SHARK_CURL_FUNCTIONS(X)                                                                     \
  X(global_init) X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle)         \
  X(multi_perform) X(multi_poll) X(multi_info_read) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) \
  X(easy_strerror) X(slist_append) X(slist_free_all)

/// libcurl's functions, found in the library opened at the first request rather than linked: a
/// run that sends no request never loads libcurl and the TLS and name-lookup libraries it pulls
/// in. Called as `curl->easy_init()`.
struct CurlLibrary {
#define SHARK_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  SHARK_CURL_FUNCTIONS(SHARK_CURL_MEMBER)
#undef SHARK_CURL_MEMBER

  static constexpr const char* kSoname = "libcurl.so.4";

  /// The process's libcurl, opened and set up (curl_global_init) by the first call and kept to
  /// the end. When it cannot be, every call returns null with `error` saying why, and the first
  /// one logs that once.
  [[nodiscard]] static const CurlLibrary* Load(std::string& error);
};

}  // namespace engine
