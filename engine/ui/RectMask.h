#pragma once
#include "engine/core/Component.h"

namespace engine {

/// Clips its subtree to its own rectangle: nothing outside it is drawn or can be pressed (a
/// folding panel hides the buttons it folds over).
class RectMask : public Component {
 public:
  RectMask() { markUiKind(kUiRectMask); }
};

}  // namespace engine
