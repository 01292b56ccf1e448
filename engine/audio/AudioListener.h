#pragma once
#include "engine/core/Component.h"

namespace engine {

/// Where the game hears from. AudioListener::pause holds every source where it is and silences
/// the output until cleared; the sources keep their playing state and stay in step.
class AudioListener : public Component {
 public:
  /// Read by the mixer once a frame, on the main thread.
  static inline bool pause = false;
};

}  // namespace engine
