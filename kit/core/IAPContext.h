#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Object.h"

namespace Quellio::Lumakit::Core {

/// What the subscription-offer events report; filled by whoever raises them.
class IAPContext : public engine::Object {
 public:
  std::optional<std::string> Name;
  std::optional<std::string> Screen;
  int32_t Count = 0;
  int32_t Time = 0;
  std::optional<std::string> TransactionId;
  std::optional<std::string> ProductId;
  std::optional<std::string> Price;
  std::optional<std::string> Currency;
  std::optional<std::string> Reason;
};

}  // namespace Quellio::Lumakit::Core
