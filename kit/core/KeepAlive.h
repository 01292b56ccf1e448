#pragma once
#include "engine/core/Component.h"

namespace Quellio::Lumakit {

/// Keeps its scene object across scene loads.
class KeepAlive : public engine::Component {
 protected:
  void awake() override;
};

}  // namespace Quellio::Lumakit
