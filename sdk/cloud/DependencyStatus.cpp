/*
 * Turns a raw status number from the dependency check into readable text.
 */
#include "sdk/cloud/DependencyStatus.h"

namespace sdk::cloud {

std::string DependencyStatusName(int32_t status) {
  // The enum's fixed int32_t base makes the cast valid for any input; an unlisted number such as
  // 42 matches no case and comes back as "42".
  switch (static_cast<DependencyStatus>(status)) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::ServiceDisabled: return "ServiceDisabled";
    case DependencyStatus::ServiceInvalid: return "ServiceInvalid";
    case DependencyStatus::ServiceMissing: return "ServiceMissing";
    case DependencyStatus::PermissionDenied: return "PermissionDenied";
    case DependencyStatus::UpdateRequired: return "UpdateRequired";
    case DependencyStatus::Updating: return "Updating";
    case DependencyStatus::Other: return "Other";
  }
  return std::to_string(status);
}

}  // namespace sdk::cloud
