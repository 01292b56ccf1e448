#pragma once
#include <cstdint>
#include <string_view>
#include <typeindex>

namespace Quellio::Lumakit::Core {

/// How the registry creates one service class (one row of the registration table).
struct InjectServiceAttribute {
  /// Creation order key, ascending; equal keys keep discovery order.
  int32_t Order = 0;
  /// Carried only: whether a service is a component is decided from its class.
  bool IsComponent = false;
  /// -1: every platform; otherwise the only platform number on which the service is created.
  int32_t TargetPlatform = -1;
  /// Carried only.
  bool SingleOnTop = false;
  /// false: never created.
  bool Enable = true;
  /// The package switch that governs the service; empty: always on.
  std::string_view Package = {};
  /// Name of the scene object made for a component service; empty: the class's short name.
  std::string_view ObjectName = {};
};

/// Marks a service whose IStartup::Startup() the registry runs on its first frame.
struct StartupServiceAttribute {};

/// Where a service's configuration asset lives. A service class offers one through a static
/// `ServiceConfiguration()` function; ConfigurationService reads it.
struct ServiceConfigurationAttribute {
  std::string_view Name;  // resource name of the configuration asset
  std::type_index Type;   // the configuration class
};

}  // namespace Quellio::Lumakit::Core
