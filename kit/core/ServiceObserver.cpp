/*
 * Ties a component's subscription with the Bootstrap registry to its awake and onDestroy hooks.
 */
#include "kit/core/ServiceObserver.h"

#include "kit/core/Bootstrap.h"

namespace Quellio::Lumakit::Core {

void ServiceObserver::awake() { Bootstrap::Subscribe(this); }

void ServiceObserver::onDestroy() { Bootstrap::Unsubscribe(this); }

}  // namespace Quellio::Lumakit::Core
