#pragma once
#include <memory>
#include <string>

#include "engine/core/Fwd.h"
#include "kit/core/InjectServiceAttribute.h"

namespace Quellio::Lumakit::Core {

class Bootstrap;

/// One declared service class: its declarations and how to make and find it. Rows are made
/// with DeclareService<T> (Bootstrap.h); the kit's rows are in KitServices.cpp.
struct ServiceRegistration {
  std::string shortName;  // the class name without namespaces
  InjectServiceAttribute inject;
  bool startup = false;  // carries StartupServiceAttribute
  bool isComponent = false;
  /// Plain services: a new object, owned by the registry.
  std::unique_ptr<engine::Object> (*create)() = nullptr;
  /// Component services: adds the component to `host` (its creation hooks run at once).
  engine::Component* (*addTo)(engine::GameObject& host) = nullptr;
  /// The first registered object that is of this class.
  engine::Object* (*find)(const Bootstrap& registry) = nullptr;
};

}  // namespace Quellio::Lumakit::Core
