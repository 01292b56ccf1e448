#pragma once

namespace Quellio::Lumakit::Core {

/// A service with a start-up step, run by the registry on its first frame.
class IStartup {
 public:
  virtual ~IStartup() = default;
  virtual void Startup() = 0;
};

}  // namespace Quellio::Lumakit::Core
