#pragma once
#include <optional>
#include <string>

#include "engine/net/WebRequest.h"
#include "kit/core/ResponseData.h"

namespace Quellio::Lumakit::Core {

/// One call of the helper: awaitable from a frame task (`ResponseData r = co_await call;`),
/// and readable once done. Keep it alive until then; dropping it aborts the request.
class WebCall {
 public:
  enum class Kind { Get, Post, Put, Image };
  WebCall(Kind kind, engine::WebRequest request) : kind_(kind), request_(std::move(request)) {}

  [[nodiscard]] bool isDone() const noexcept { return request_.isDone(); }
  /// The result; complete once isDone().
  [[nodiscard]] ResponseData result() const;

  bool await_ready() { return request_.await_ready(); }
  void await_suspend(engine::Routine::Handle h) const { request_.await_suspend(h); }
  [[nodiscard]] ResponseData await_resume() const { return result(); }

 private:
  Kind kind_;
  mutable engine::WebRequest request_;
  mutable std::optional<ResponseData> result_;  // made (and logged) once, when first read done
};

/// HTTP requests with a uniform result: the response text on success, the parsed error body
/// (and its message in the error log) on a network error or an HTTP error status.
class WebRequestHelper {
 public:
  /// GET with "Authorization: bearer <token>".
  static WebCall Get(const std::string& uri, const std::string& token);
  /// POST of `data` (UTF-8 JSON).
  static WebCall Post(const std::string& uri, const std::string& data);
  /// PUT of `data` (UTF-8 JSON) with the bearer token.
  static WebCall Put(const std::string& uri, const std::string& token, const std::string& data);
  /// GET of an image, decoded into a texture.
  static WebCall DownloadImage(const std::string& imageUrl);
  /// Reads an error body; its message goes to the error log. Fields are empty when the text is
  /// not such a body.
  static ErrorResponseData ParseError(const std::string& rawError);
};

}  // namespace Quellio::Lumakit::Core
