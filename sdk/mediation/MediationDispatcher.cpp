/*
 * Polls the mediation first each frame, so the overlay is handed the current ad as that poll left
 * it.
 */
#include "sdk/mediation/MediationDispatcher.h"

#include "sdk/mediation/AdOverlay.h"
#include "sdk/mediation/Mediation.h"

namespace sdk::mediation {

void MediationDispatcher::update() {
  Mediation::Poll();
  AdOverlay::Show(Mediation::CurrentAd());
}

void MediationDispatcher::onDestroy() { Mediation::DispatcherDestroyed(); }

}  // namespace sdk::mediation
