#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/WebRequest.h"

namespace engine {

/// What a WebRequest shares with the Network module while its transfer runs, and keeps after.
/// Only the Network module writes the response side, and only inside its frame poll, so the
/// values a frame reads stay put for the rest of that frame.
struct WebRequestState {
  // ---- the request, fixed once sent
  WebMethod method = WebMethod::Get;
  std::string url;
  std::string body;
  WebHeaders headers;
  std::string filePath;  // empty: the body stays in memory
  uint64_t maxFileBytes = 0;  // 0: no cap
  std::function<bool(const std::string& tempPath, std::string& why)> fileCheck;
  WebTimeouts timeouts;

  // ---- progress and the outcome
  bool sent = false;
  bool done = false;
  WebResult result = WebResult::InProgress;
  std::string error;
  long responseCode = 0;
  WebHeaders responseHeaders;
  std::string responseBody;
  uint64_t bytesReceived = 0;
  int64_t bytesExpected = -1;  // -1: not known

  Network* network = nullptr;  // while the transfer runs; cleared when it ends or the module goes

  /// The transfer is over with this outcome (an empty error on success).
  void end(WebResult outcome, std::string why) {
    result = outcome;
    error = std::move(why);
    done = true;
    network = nullptr;
  }
};

}  // namespace engine
