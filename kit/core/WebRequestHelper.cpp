/*
 * Builds HTTP requests and turns their outcome into ResponseData. Every public call prepares its
 * request and passes it to Send, which refuses other schemes or starts the transfer and wraps it
 * in a WebCall. WebCall::result then maps the finished request to text, a texture or an error
 * record, and keeps it in result_ for later reads. Addresses are shortened by LoggableAddress
 * before this code puts them in its own failure lines.
 */
#include "kit/core/WebRequestHelper.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace Quellio::Lumakit::Core {

namespace {

const char* MethodName(WebCall::Kind kind) {
  switch (kind) {
    case WebCall::Kind::Post: return "POST";
    case WebCall::Kind::Put: return "PUT";
    case WebCall::Kind::Get:
    case WebCall::Kind::Image: break;
  }
  return "GET";
}

// The prefix must be given in lower case, because only the text is lowered.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool IsHttpAddress(std::string_view uri) {
  return StartsWithIgnoreCase(uri, "http://") || StartsWithIgnoreCase(uri, "https://");
}

/// The address as a log line may show it: no user name or password, no query and no fragment,
/// where keys and tokens travel.
std::string LoggableAddress(std::string_view uri) {
  // npos is the largest size_t, so min picks whichever mark comes first, and substr keeps the
  // whole text when there is neither.
  uri = uri.substr(0, std::min(uri.find('?'), uri.find('#')));
  const size_t authority = uri.find("://");
  if (authority != std::string_view::npos) {
    const size_t hostStart = authority + 3;
    const size_t pathStart = std::min(uri.find('/', hostStart), uri.size());
    // The search stops at the first slash, so an @ in the path is kept; rfind takes the last one,
    // so a password that contains @ is removed whole.
    const size_t at = uri.substr(hostStart, pathStart - hostStart).rfind('@');
    if (at != std::string_view::npos) {
      return std::string(uri.substr(0, hostStart)) + std::string(uri.substr(hostStart + at + 1));
    }
  }
  return std::string(uri);
}

/// Reads the fields of an error body, without logging.
ErrorResponseData ReadErrorBody(const std::string& rawError) {
  ErrorResponseData e;
  // With exceptions switched off, bad JSON gives a discarded value, which is not an object, so all
  // fields stay empty.
  nlohmann::json j = nlohmann::json::parse(rawError, nullptr, false);
  if (j.is_object()) {
    // Numbers are accepted as well as strings, so a statusCode of 403 becomes "403"; other types
    // read as empty.
    auto text = [&](const char* key) {
      if (!j.contains(key)) return std::string();
      const auto& v = j[key];
      return v.is_string() ? v.get<std::string>() : (v.is_number() ? v.dump() : std::string());
    };
    e.error = text("error");
    e.message = text("message");
    e.statusCode = text("statusCode");
  }
  return e;
}

WebCall Send(WebCall::Kind kind, engine::WebRequest request) {
  // Checked before send(), so a refused address causes no traffic; the WebCall then carries a
  // ready error that result() returns directly.
  if (!IsHttpAddress(request.url())) {
    const std::string why = "only http and https addresses are allowed";
    engine::Log::Error(fmt::format("{} {} refused: {}", MethodName(kind), LoggableAddress(request.url()), why));
    ResponseData refused;
    refused.error = ErrorResponseData{"Unsupported address", why, ""};
    return WebCall(kind, std::move(refused));
  }
  request.send();
  return WebCall(kind, std::move(request));
}

}  // namespace

WebCall WebRequestHelper::Get(const std::string& uri, const std::string& token) {
  auto request = engine::WebRequest::Get(uri);
  // Headers have to be set before Send, which starts the request at once.
  request.setHeader("Authorization", "bearer " + token);
  return Send(WebCall::Kind::Get, std::move(request));
}

WebCall WebRequestHelper::Post(const std::string& uri, const std::string& data) {
  auto request = engine::WebRequest::Post(uri, data, "application/json");
  return Send(WebCall::Kind::Post, std::move(request));
}

WebCall WebRequestHelper::Put(const std::string& uri, const std::string& token, const std::string& data) {
  auto request = engine::WebRequest::Put(uri, data, "application/json");
  request.setHeader("Authorization", "bearer " + token);
  return Send(WebCall::Kind::Put, std::move(request));
}

WebCall WebRequestHelper::DownloadImage(const std::string& imageUrl) {
  return Send(WebCall::Kind::Image, engine::WebRequest::Get(imageUrl));
}

ErrorResponseData WebRequestHelper::ParseError(const std::string& rawError) {
  // Only this entry point logs the message by itself; result() uses ReadErrorBody directly because
  // it writes its own line.
  ErrorResponseData e = ReadErrorBody(rawError);
  if (!e.message.empty()) engine::Log::Error(e.message);
  return e;
}

ResponseData WebCall::result() const {
  // Later reads return a copy of the stored result, without logging or decoding again.
  if (result_) return *result_;
  // An unfinished call gives an empty result that is not stored, so a later read can still fill
  // it.
  if (!request_.isDone()) return {};
  ResponseData& r = result_.emplace();
  if (request_.result() != engine::WebResult::Success) {
    // The engine's error names the cause ("HTTP 403 Forbidden", "Couldn't connect to server");
    // a body that is not the server's error record leaves only that to go by.
    ErrorResponseData e = ReadErrorBody(request_.text());
    std::string cause = request_.error().empty() ? engine::WebResultName(request_.result()) : request_.error();
    // A status code from the body wins; the HTTP code fills the gap only when it is positive.
    if (e.statusCode.empty() && request_.responseCode() > 0) e.statusCode = std::to_string(request_.responseCode());
    // Logged before the gaps are filled, since an empty message would otherwise take the cause and
    // print it twice.
    engine::Log::Error(fmt::format("{} {} failed: {}{}{}", MethodName(kind_), LoggableAddress(request_.url()), cause,
                                   e.message.empty() ? "" : ": ", e.message));
    if (e.error.empty()) e.error = cause;
    if (e.message.empty()) e.message = std::move(cause);
    r.error = std::move(e);
    return r;
  }
  switch (kind_) {
    case Kind::Get: engine::Log::Info("GET complete!"); break;
    case Kind::Post: engine::Log::Info("POST complete!"); break;
    case Kind::Put: engine::Log::Info("PUT complete!"); break;
    // Returns from inside the case because its data is a texture; the other kinds leave the switch
    // and store the body as text.
    case Kind::Image: {
      auto bytes = request_.bytes();
      std::string error;
      auto texture = engine::Resources::DecodeImage(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), request_.url(), error);
      if (!texture) {
        engine::Log::Error(error);
        r.error = ErrorResponseData{"", error, ""};
        return r;
      }
      engine::Log::Info("Download img complete!");
      r.data = std::move(texture);
      return r;
    }
  }
  r.data = request_.text();
  return r;
}

}  // namespace Quellio::Lumakit::Core
