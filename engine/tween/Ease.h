#pragma once

namespace engine {

/// Easing curves for tweens; OutQuad is the default.
enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo,
  InBack, OutBack, InOutBack,
  OutElastic, OutBounce,
};

/// Maps linear progress t in [0, 1] to eased progress (0 -> 0, 1 -> 1; Back and Elastic overshoot).
float Evaluate(Ease ease, float t);

enum class LoopType {
  Restart,  // every cycle runs from the start value to the end value
  Yoyo,     // cycles alternate forwards and backwards
};

}  // namespace engine
