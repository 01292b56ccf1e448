#include "kit/core/WebRequestHelper.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace Quellio::Lumakit::Core {

namespace {
WebCall Send(WebCall::Kind kind, engine::WebRequest request) {
  request.send();
  return WebCall(kind, std::move(request));
}
}  // namespace

WebCall WebRequestHelper::Get(const std::string& uri, const std::string& token) {
  auto request = engine::WebRequest::Get(uri);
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
  ErrorResponseData e;
  nlohmann::json j = nlohmann::json::parse(rawError, nullptr, false);
  if (j.is_object()) {
    auto text = [&](const char* key) {
      if (!j.contains(key)) return std::string();
      const auto& v = j[key];
      return v.is_string() ? v.get<std::string>() : (v.is_number() ? v.dump() : std::string());
    };
    e.error = text("error");
    e.message = text("message");
    e.statusCode = text("statusCode");
  }
  engine::Log::Error(e.message);
  return e;
}

ResponseData WebCall::result() const {
  if (!request_.isDone()) return {};
  if (result_) return *result_;
  ResponseData& r = result_.emplace();
  if (request_.result() != engine::WebResult::Success) {
    r.error = WebRequestHelper::ParseError(request_.text());
    return r;
  }
  switch (kind_) {
    case Kind::Get: engine::Log::Info("GET complete!"); break;
    case Kind::Post: engine::Log::Info("POST complete!"); break;
    case Kind::Put: engine::Log::Info("PUT complete!"); break;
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
