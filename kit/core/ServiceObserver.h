#pragma once
#include "engine/core/Component.h"
#include "kit/core/IServiceObserver.h"

namespace Quellio::Lumakit::Core {

/// A component that subscribes to the registry at its creation and unsubscribes when it goes.
class ServiceObserver : public engine::Component, public IServiceObserver {
 public:
  void OnServiceUpdate(engine::Object* service) override = 0;

 protected:
  void awake() override;
  void onDestroy() override;
};

}  // namespace Quellio::Lumakit::Core
