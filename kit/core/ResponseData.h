#pragma once
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/render/Texture.h"

namespace Quellio::Lumakit::Core {

/// The error body of a failed request.
struct ErrorResponseData {
  std::string error;
  std::string message;
  std::string statusCode;
};

enum class HTTPStatus : int {
  OK = 200,
  BadRequest = 400,
  Unauthorized = 401,
  Forbidden = 403,
  NotFound = 404,
  InternalServerError = 500,
};

/// The uniform result of the kit's web requests: the response text (or a downloaded image), or
/// the error.
struct ResponseData {
  std::variant<std::monostate, std::string, std::shared_ptr<const engine::Texture>> data;
  std::optional<ErrorResponseData> error;

  [[nodiscard]] const std::string* text() const { return std::get_if<std::string>(&data); }
  [[nodiscard]] std::shared_ptr<const engine::Texture> image() const {
    auto* t = std::get_if<std::shared_ptr<const engine::Texture>>(&data);
    return t ? *t : nullptr;
  }
};

}  // namespace Quellio::Lumakit::Core
