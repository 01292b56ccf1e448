#pragma once
#include <cstdint>
#include <string>

namespace sdk::cloud {

/// Outcome of the platform dependency check: 0 means usable, every other value names a reason.
enum class DependencyStatus : int32_t {
  Available = 0,
  ServiceDisabled = 1,
  ServiceInvalid = 2,
  ServiceMissing = 3,
  PermissionDenied = 4,
  UpdateRequired = 5,
  Updating = 6,
  Other = 7,  // any reason not listed above
};

/// The status's name ("Available", "ServiceMissing", ...); a number outside the list as its digits.
[[nodiscard]] std::string DependencyStatusName(int32_t status);

}  // namespace sdk::cloud
