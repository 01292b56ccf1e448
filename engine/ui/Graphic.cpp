/*
 * Finds a graphic's rectangle and canvas, and folds the canvas groups from an object upwards into
 * one state.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
  Transform& t = transform();
  return t.isRect() ? static_cast<RectTransform*>(&t) : nullptr;
}

Canvas* Graphic::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

GroupState GroupStateOf(const Transform& start) {
  GroupState s;
  for (const Transform* t = &start; t; t = t->parent()) {
    const CanvasGroup* g = t->gameObject().getUiComponent<CanvasGroup>(Component::kUiCanvasGroup);
    // A disabled group counts for nothing, so its ignoreParentGroups does not stop the climb
    // either.
    if (!g || !g->enabled()) continue;
    s.alpha *= g->alpha;
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    // Checked last, so the stopping group's own values are still included.
    if (g->ignoreParentGroups) break;
  }
  return s;
}

}  // namespace engine
