#pragma once
#include "engine/core/Component.h"

namespace sdk::mediation {

/// The stand-in's main-thread poll: a component on a scene object of its own that survives scene
/// loads and delivers the SDK's due notifications once a frame. Mediation creates it when needed.
class MediationDispatcher : public engine::Component {
 protected:
  void update() override;
  void onDestroy() override;
};

}  // namespace sdk::mediation
