#pragma once
#include <cassert>
#include <memory>
#include <string_view>
#include <typeindex>

#include "engine/assets/Resources.h"
#include "engine/core/Object.h"
#include "kit/core/InjectServiceAttribute.h"

namespace Quellio::Lumakit::Core {

/// Loads the configuration assets that service classes name with a static
/// `ServiceConfigurationAttribute ServiceConfiguration()`.
class ConfigurationService : public engine::Object {
 public:
  /// The configuration of service class T, an asset of class C (registered with the engine's
  /// type registry). None for a class without a configuration, silently; none after the line
  /// "Could not found <name> asset" when the asset is missing.
  template <class T, class C>
  [[nodiscard]] std::shared_ptr<const C> GetConfiguration() const {
    if constexpr (requires { T::ServiceConfiguration(); }) {
      const ServiceConfigurationAttribute declared = T::ServiceConfiguration();
      assert(declared.Type == std::type_index(typeid(C)) &&
             "GetConfiguration<T, C>: C must be the configuration class that T declares");
      if (declared.Type != std::type_index(typeid(C))) return nullptr;
      auto config = engine::Resources::LoadConfig<C>(declared.Name);
      if (!config) ReportMissing(declared.Name);
      return config;
    } else {
      return nullptr;
    }
  }

 private:
  static void ReportMissing(std::string_view name);
};

}  // namespace Quellio::Lumakit::Core
