#pragma once
#include "engine/core/Component.h"

namespace engine {

/// Alpha and interactivity for a whole UI subtree (multiplied down through nested groups).
class CanvasGroup : public Component {
 public:
  CanvasGroup() { markUiKind(kUiCanvasGroup); }
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

/// The product of the group alphas from `t` up to its root (stopping at a group that ignores
/// its parents), and whether all of them are interactable / block raycasts.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const Transform& t);

}  // namespace engine
