#include "game/screens/MarkerLayer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/NameAIUIProxy.h"

namespace {

using engine::Vector2;

void PushBits(std::vector<uint64_t>& out, float v) { out.push_back(std::bit_cast<uint32_t>(v)); }

bool Overlaps(Vector2 center, Vector2 half, Vector2 min, Vector2 max) {
  return center.x + half.x > min.x && center.x - half.x < max.x && center.y + half.y > min.y &&
         center.y - half.y < max.y;
}

}  // namespace

void MarkerLayer::awake() {
  markers_.reserve(8);
  placed_.reserve(8);
  order_.reserve(8);
  stacks_.reserve(8);
  notices_.reserve(4);
  inputs_.reserve(128);
  lastInputs_.reserve(128);
}

void MarkerLayer::onEnable() {
  if (engine::Engine::Exists()) engine::Engine::Get().addDrawPreparer(this);
  lastInputs_.clear();  // whatever moved while the layer was off is placed again
}

void MarkerLayer::onDisable() {
  if (engine::Engine::Exists()) engine::Engine::Get().removeDrawPreparer(this);
}

const engine::Image* MarkerLayer::LeaderOf(const NameAIUIProxy* marker) const {
  for (size_t i = 0; i < leaderOwners_.size(); ++i) {
    const engine::Image* line = leaders_[i].get();
    if (leaderOwners_[i] == marker && line && line->gameObject().activeSelf()) return line;
  }
  return nullptr;
}

void MarkerLayer::findMarkers() {
  if (markersVersion_ == engine::Transform::HierarchyVersion()) return;
  markersVersion_ = engine::Transform::HierarchyVersion();
  markers_.clear();
  for (engine::Transform* child : transform().children()) {
    if (auto* marker = child->gameObject().getComponent<NameAIUIProxy>()) markers_.emplace_back(marker);
  }
}

bool MarkerLayer::inputsChanged() {
  // Read straight from the fields that decide where the names go, without working out any
  // rectangle: most drawn frames move no marker (the markers move in physics steps) and end here.
  findMarkers();
  // The markers aimed since the last picture are turned and placed first, whichever of the
  // layer and the markers the engine asks to prepare first.
  for (const auto& weak : markers_) {
    if (NameAIUIProxy* marker = weak.get()) marker->ApplyAim();
  }
  inputs_.clear();
  const auto* layerRect = engine::RectTransform::Of(&transform());
  if (layerRect) {
    const engine::Vector2 size = layerRect->size();
    PushBits(inputs_, size.x);
    PushBits(inputs_, size.y);
  }
  const auto pushRect = [this](const engine::Transform& t) {
    const auto* rect = engine::RectTransform::Of(&t);
    const engine::Vector3 scale = t.localScale();
    const engine::Quaternion turn = t.localRotation();
    for (float v : {scale.x, scale.y, turn.x, turn.y, turn.z, turn.w}) PushBits(inputs_, v);
    if (!rect) return;
    for (float v : {rect->anchoredPosition.x, rect->anchoredPosition.y, rect->sizeDelta.x, rect->sizeDelta.y,
                    rect->anchorMin.x, rect->anchorMin.y, rect->anchorMax.x, rect->anchorMax.y, rect->pivot.x,
                    rect->pivot.y}) {
      PushBits(inputs_, v);
    }
  };
  for (const auto& weak : markers_) {
    const NameAIUIProxy* marker = weak.get();
    const engine::Text* name = marker ? marker->nameTxt.get() : nullptr;
    if (!name || !marker->gameObject().activeSelf() || name->text.empty()) continue;
    inputs_.push_back(reinterpret_cast<uintptr_t>(marker));
    pushRect(marker->transform());
    const engine::Vector3 nameScale = name->transform().localScale();
    const auto* nameRect = engine::RectTransform::Of(&name->transform());
    for (float v : {nameScale.x, nameRect ? nameRect->sizeDelta.x : 0.f, nameRect ? nameRect->sizeDelta.y : 0.f,
                    name->color.r, name->color.g, name->color.b, name->color.a}) {
      PushBits(inputs_, v);
    }
    if (const engine::Image* arrow = marker->img.get()) pushRect(arrow->transform());
  }
  for (const auto& weak : keepClear) {
    const engine::Transform* t = weak.get();
    if (!t || !t->gameObject().activeInHierarchy()) continue;
    inputs_.push_back(reinterpret_cast<uintptr_t>(t));
    pushRect(*t);
  }
  PushBits(inputs_, nameGap);
  PushBits(inputs_, leaderAfter);
  PushBits(inputs_, leaderWidth);
  if (inputs_ == lastInputs_) return false;
  lastInputs_.swap(inputs_);
  return true;
}

void MarkerLayer::gather() {
  // Everything is worked out in the layer's own coordinates from the markers' local values, so no
  // query walks up to the canvas for each marker.
  const engine::Transform::LayoutWalk walk;
  placed_.clear();
  notices_.clear();
  for (const auto& weak : markers_) {
    NameAIUIProxy* marker = weak.get();
    engine::Text* name = marker ? marker->nameTxt.get() : nullptr;
    const auto* rect = name ? engine::RectTransform::Of(&name->transform()) : nullptr;
    if (!rect || !marker->gameObject().activeSelf() || name->text.empty()) continue;
    const engine::Transform* child = &marker->transform();
    const engine::Vector3 at = child->localPosition();
    const engine::Vector3 right3 = child->localRotation() * engine::Vector3::right();
    const Vector2 right{right3.x, right3.y};
    const float scale = std::fabs(child->localScale().x);
    if (scale == 0) continue;
    const auto turned = [&](Vector2 local) {
      return Vector2{at.x + scale * (local.x * right.x - local.y * right.y),
                     at.y + scale * (local.x * right.y + local.y * right.x)};
    };
    const Vector2 size = rect->size();
    const float nameScale = scale * std::fabs(rect->localScale().x);
    // The arrow's end nearest the middle of the screen, where a line to the name starts.
    float arrowEnd = 0;
    if (const auto* arrow = marker->img ? engine::RectTransform::Of(&marker->img->transform()) : nullptr) {
      arrowEnd = arrow->anchoredPosition.x - arrow->size().x / 2;
    }
    const Vector2 home = turned(marker->NameHome());
    Placed& p = placed_.emplace_back();
    p.center = p.home = home;
    p.half = {size.x * nameScale / 2, size.y * nameScale / 2};
    p.marker = marker;
    p.arrow = turned({arrowEnd, 0});
    p.at = {at.x, at.y};
    p.right = right;
    p.scale = scale;
    p.z = rect->localPosition().z;
  }
  bool layerKnown = false;
  engine::Vector3 origin;
  engine::Vector3 layerScale;
  for (const auto& weak : keepClear) {
    const engine::Transform* t = weak.get();
    const auto* rect = engine::RectTransform::Of(t);
    if (!rect || !t->gameObject().activeInHierarchy()) continue;
    if (!layerKnown) {
      origin = transform().position();
      layerScale = transform().lossyScale();
      layerKnown = true;
    }
    if (layerScale.x == 0 || layerScale.y == 0) break;
    Box box{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (const engine::Vector3& c : rect->worldCorners()) {
      const Vector2 p{(c.x - origin.x) / layerScale.x, (c.y - origin.y) / layerScale.y};
      box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
      box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
    }
    if (box.max.x - box.min.x <= 0 || box.max.y - box.min.y <= 0) continue;  // popping in from nothing
    box.min = {box.min.x - nameGap, box.min.y - nameGap};
    box.max = {box.max.x + nameGap, box.max.y + nameGap};
    notices_.push_back(box);
  }
}

void MarkerLayer::keepOffNotices(Placed& p) const {
  // Out of a notice by the shorter way up or down, then on the same way past any notice it
  // lands in (the notices may overlap each other).
  int way = 0;
  for (size_t pass = 0; pass <= notices_.size(); ++pass) {
    bool moved = false;
    for (const Box& box : notices_) {
      if (!Overlaps(p.center, p.half, box.min, box.max)) continue;
      const float up = box.max.y + p.half.y - p.center.y;
      const float down = p.center.y - (box.min.y - p.half.y);
      if (way == 0) way = up <= down ? 1 : -1;
      p.center.y += way > 0 ? up : -down;
      moved = true;
    }
    if (!moved) return;
  }
}

void MarkerLayer::separate(size_t first, size_t last) {
  // Names that share no column cannot cover each other; within one column the names keep their
  // order from top to bottom and are stacked where they would overlap.
  std::vector<Stack>& stacks = stacks_;
  stacks.clear();
  for (size_t k = first; k < last; ++k) {
    const Placed& p = placed_[order_[k]];
    const float top = p.center.y + p.half.y;
    stacks.push_back({k, k + 1, top, 2 * p.half.y, top, 1});
    while (stacks.size() >= 2) {
      Stack& above = stacks[stacks.size() - 2];
      const Stack& below = stacks.back();
      if (below.top <= above.bottom() - nameGap) break;
      const float drop = above.height + nameGap;
      above.sum += below.sum + static_cast<float>(below.count) * drop;
      above.count += below.count;
      above.height = drop + below.height;
      above.top = above.sum / static_cast<float>(above.count);
      above.last = below.last;
      stacks.pop_back();
    }
  }
  float floor = 1e30f;  // the bottom of the stack placed above, after any move off a notice
  for (Stack& s : stacks) {
    float left = 1e30f, right = -1e30f;
    for (size_t k = s.first; k < s.last; ++k) {
      const Placed& p = placed_[order_[k]];
      left = std::min(left, p.center.x - p.half.x);
      right = std::max(right, p.center.x + p.half.x);
    }
    // A stack pushed onto a notice moves off it whole, by the shorter way.
    Placed whole;
    whole.center = {(left + right) / 2, s.top - s.height / 2};
    whole.half = {(right - left) / 2, s.height / 2};
    keepOffNotices(whole);
    s.top = whole.center.y + s.height / 2;
    if (s.top > floor - nameGap) s.top = floor - nameGap;
    floor = s.bottom();
    float y = s.top;
    for (size_t k = s.first; k < s.last; ++k) {
      Placed& p = placed_[order_[k]];
      p.center.y = y - p.half.y;
      y -= 2 * p.half.y + nameGap;
    }
  }
}

void MarkerLayer::placeLeader(size_t slot, const Placed& p) {
  if (slot == leaders_.size()) {
    // One line per marker at most, made the first time a crowd needs it and kept after.
    engine::GameObject* go = gameObject().scene().createGameObject("Leader", &transform());
    go->layer = gameObject().layer;
    go->addComponent<engine::RectTransform>();
    auto* image = go->addComponent<engine::Image>();
    image->raycastTarget = false;
    go->transform().setAsFirstSibling();  // under every marker
    leaders_.emplace_back(image);
    leaderOwners_.push_back(nullptr);
  }
  engine::Image* line = leaders_[slot].get();
  if (!line) return;
  const Vector2 nearest{std::clamp(p.arrow.x, p.center.x - p.half.x, p.center.x + p.half.x),
                        std::clamp(p.arrow.y, p.center.y - p.half.y, p.center.y + p.half.y)};
  const Vector2 d{nearest.x - p.arrow.x, nearest.y - p.arrow.y};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  auto* rect = engine::RectTransform::Of(&line->transform());
  rect->sizeDelta = {length, leaderWidth};
  rect->setLocalPosition({(p.arrow.x + nearest.x) / 2, (p.arrow.y + nearest.y) / 2, 0});
  rect->setLocalRotation(engine::Quaternion::Euler(0, 0, std::atan2(d.y, d.x) * engine::Mathf::Rad2Deg));
  engine::Color color = p.marker->nameTxt->color;
  color.a *= 0.75f;
  line->color = color;
  line->gameObject().setActive(true);
  leaderOwners_[slot] = p.marker;
}

void MarkerLayer::ArrangeNames() {
  if (!inputsChanged()) return;
  gather();
  for (Placed& p : placed_) keepOffNotices(p);

  // Columns: runs of names whose widths overlap, found left to right.
  order_.resize(placed_.size());
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    const float la = placed_[a].center.x - placed_[a].half.x, lb = placed_[b].center.x - placed_[b].half.x;
    return la != lb ? la < lb : a < b;
  });
  int group = -1;
  float reach = 0;
  for (uint32_t i : order_) {
    Placed& p = placed_[i];
    if (group < 0 || p.center.x - p.half.x >= reach + nameGap) {
      ++group;
      reach = p.center.x + p.half.x;
    } else {
      reach = std::max(reach, p.center.x + p.half.x);
    }
    p.group = group;
  }
  std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    const Placed& pa = placed_[a];
    const Placed& pb = placed_[b];
    if (pa.group != pb.group) return pa.group < pb.group;
    return pa.center.y != pb.center.y ? pa.center.y > pb.center.y : a < b;
  });
  for (size_t first = 0; first < order_.size();) {
    size_t last = first + 1;
    while (last < order_.size() && placed_[order_[last]].group == placed_[order_[first]].group) ++last;
    separate(first, last);
    first = last;
  }

  // Only positions, turns and the lines' lengths change from here on, never a rectangle that a
  // placing reads (the markers' and the layer's): one walk keeps them for every name and line.
  const engine::Transform::LayoutWalk walk;
  size_t leaders = 0;
  for (const Placed& p : placed_) {
    // Upright in the layer, at its place: back through the marker's own turn.
    const Vector2 d{p.center.x - p.home.x, p.center.y - p.home.y};
    engine::Transform& nameTrf = p.marker->nameTxt->transform();
    const Vector2 rel{(p.center.x - p.at.x) / p.scale, (p.center.y - p.at.y) / p.scale};
    nameTrf.setLocalPosition({rel.x * p.right.x + rel.y * p.right.y, -rel.x * p.right.y + rel.y * p.right.x, p.z});
    nameTrf.setLocalRotation(engine::Quaternion::Inverse(p.marker->transform().localRotation()));
    if (d.x * d.x + d.y * d.y > leaderAfter * leaderAfter) placeLeader(leaders++, p);
  }
  for (size_t i = leaders; i < leaders_.size(); ++i) {
    if (engine::Image* line = leaders_[i].get()) line->gameObject().setActive(false);
    leaderOwners_[i] = nullptr;
  }
}
