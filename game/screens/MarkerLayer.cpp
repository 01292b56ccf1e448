#include "game/screens/MarkerLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/NameAIUIProxy.h"

void MarkerLayer::awake() { placed_.reserve(8); }

void MarkerLayer::ArrangeNames() {
  // Only names move here, and the markers' rectangles stay as they are: every query below shares
  // the layout's rectangles, worked out once.
  const engine::Transform::LayoutWalk walk;
  placed_.clear();
  for (engine::Transform* child : transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    auto* marker = child->gameObject().getComponent<NameAIUIProxy>();
    engine::Text* name = marker ? marker->nameTxt.get() : nullptr;
    const auto* rect = name ? engine::RectTransform::Of(&name->transform()) : nullptr;
    if (!rect || name->text.empty()) continue;
    // Where the name sits on the turned marker: inwards of its arrow, on the line to the shark.
    const engine::Vector2 home = marker->NameHome();
    const engine::Vector3 at = child->transformPoint({home.x, home.y, 0});
    const engine::Vector3 scale = rect->lossyScale();
    const engine::Vector2 size = rect->size();
    placed_.push_back({marker, {at.x, at.y}, {size.x * std::fabs(scale.x) / 2, size.y * std::fabs(scale.y) / 2}});
  }
  // Top to bottom: a name that would cover one placed above it moves down below that one.
  std::sort(placed_.begin(), placed_.end(), [](const Placed& a, const Placed& b) { return a.center.y > b.center.y; });
  const float gap = nameGap * std::fabs(transform().lossyScale().y);
  for (size_t i = 0; i < placed_.size(); ++i) {
    Placed& p = placed_[i];
    // Each move goes strictly down, below one of the names already placed, so this ends after
    // at most one move per such name.
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t j = 0; j < i; ++j) {
        const Placed& q = placed_[j];
        const bool overlapX = std::fabs(p.center.x - q.center.x) < p.half.x + q.half.x;
        const float below = q.center.y - (p.half.y + q.half.y + gap);
        if (overlapX && p.center.y > below && p.center.y < q.center.y + p.half.y + q.half.y) {
          p.center.y = below;
          moved = true;
        }
      }
    }
    engine::Transform& nameTrf = p.marker->nameTxt->transform();
    nameTrf.setRotation(engine::Quaternion::identity());
    const engine::Vector3 now = nameTrf.position();
    nameTrf.setPosition({p.center.x, p.center.y, now.z});
  }
}
