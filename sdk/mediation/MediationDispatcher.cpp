#include "sdk/mediation/MediationDispatcher.h"

#include "sdk/mediation/Mediation.h"

namespace sdk::mediation {

void MediationDispatcher::update() { Mediation::Poll(); }

void MediationDispatcher::onDestroy() { Mediation::DispatcherDestroyed(); }

}  // namespace sdk::mediation
