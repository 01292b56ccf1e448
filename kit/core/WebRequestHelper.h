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
  /// A call refused before anything was sent: done at once with `refused` as its result.
  WebCall(Kind kind, ResponseData refused) : kind_(kind), result_(std::move(refused)) {}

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

/// HTTP(S) requests with a uniform result: the response text on success; on a network error or
/// an HTTP error status the parsed error body, its gaps filled with the cause (the status code
/// and text, or the transport's error), and one error line naming the method and the address
/// (without its query, which may carry a key). Other schemes (file:, ftp: ...) are refused:
/// the helper is for talking to servers, never for reading local files.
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
  /// Reads an error body; its message goes to the error log. Fields are empty (and nothing is
  /// logged) when the text is not such a body.
  static ErrorResponseData ParseError(const std::string& rawError);
};

}  // namespace Quellio::Lumakit::Core
