#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// An axis with zero scale gives 0 instead of infinity or NaN: (6, 4, 5) by (2, 0, 1) is (3, 0, 5).
Vector3 SafeDivide(Vector3 v, Vector3 s) {
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}
}  // namespace

namespace {
// Compares exactly, so a nearly unturned rotation takes the general path. -0 passes as 0 here,
// unlike in turnsAndScalesNothing.
bool IsIdentity(const Quaternion& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }
}  // namespace

namespace {
// Whether a RectTransform lies on the chain from `t` up to the root.
bool ChainHasRect(const Transform* t) {
  for (; t; t = t->parent()) {
    if (t->isRect()) return true;
  }
  return false;
}
}  // namespace

void Transform::forgetWorld() noexcept {
  worldKept_ = 0;
  if (!keptBelow_) return;
  keptBelow_ = false;
  for (Transform* child : children_) child->invalidateWorld();
}

void Transform::keep(uint8_t value) const noexcept {
  worldKept_ |= value;
  for (const Transform* t = this; t && !t->keptBelow_; t = t->parent_) t->keptBelow_ = true;
}

Vector3 Transform::position() const {
  if (worldKept_ & kWorldPosition) return worldPosition_;
  if (!isRect_) {
    const Transform* up = parent_;
    while (up && !up->isRect_) up = up->parent_;
    if (!up) {
      // No RectTransform on the chain: every local value is its field, and the walk of
      // transformPoint is done here in one loop, with the same operations in the same order.
      Vector3 p = localPosition_;
      for (const Transform* t = parent_; t; t = t->parent_) {
        const Vector3 scaled = Vector3::Scale(t->localScale_, p);
        p = t->localPosition_ + (IsIdentity(t->localRotation_) ? scaled : t->localRotation_ * scaled);
      }
      worldPosition_ = p;
      keep(kWorldPosition);
      return p;
    }
  }
  if (walkWanted()) {
    const LayoutWalk walk;
    return walkedPosition();
  }
  const Vector3 p = walkedPosition();
  if (!ChainHasRect(this)) {
    worldPosition_ = p;
    keep(kWorldPosition);
  }
  return p;
}

Vector3 Transform::walkedPosition() const {
  if (walkWanted()) {
    const LayoutWalk walk;
    return walkedPosition();
  }
  return parent_ ? parent_->transformPoint(localPosition()) : localPosition();
}

void Transform::setPosition(Vector3 p) {
  if (parent_ && !parent_->parent_ && IsIdentity(parent_->localRotation_)) {
    // Under an unturned root (the pool, where every fish and shark lives): one subtraction, no
    // walk, and for plain transforms no virtual calls either: their local values are the fields.
    if (!isRect_ && !parent_->isRect_) {
      const Vector3 offset = p - parent_->localPosition_;
      const Vector3 scale = parent_->localScale_;
      localPosition_ = scale == Vector3::one() ? offset : SafeDivide(offset, scale);
      invalidateWorld();
      return;
    }
    const Vector3 offset = p - parent_->localPosition();
    const Vector3 scale = parent_->localScale();
    setLocalPosition(scale == Vector3::one() ? offset : SafeDivide(offset, scale));
    return;
  }
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  if (worldKept_ & kWorldRotation) return worldRotation_;
  // The parent's rotation, kept or not, is the same bits as its walk: the product is the walk's.
  // A RectTransform's rotation is its own field like any other's, so rotations are kept on
  // every chain.
  worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
  keep(kWorldRotation);
  return worldRotation_;
}

Quaternion Transform::walkedRotation() const {
  return parent_ ? parent_->walkedRotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quaternion q) {
  if (parent_ && !parent_->parent_ && IsIdentity(parent_->localRotation_)) {
    localRotation_ = q;  // under an unturned root (the pool): world and local agree
    invalidateWorld();
    return;
  }
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q;
  invalidateWorld();
}

Vector3 Transform::lossyScale() const {
  if (worldKept_ & kWorldScale) return worldScale_;
  const Vector3 s = parent_ ? Vector3::Scale(parent_->lossyScale(), localScale()) : localScale();
  if (!ChainHasRect(this)) {
    worldScale_ = s;
    keep(kWorldScale);
  }
  return s;
}

Vector3 Transform::walkedLossyScale() const {
  return parent_ ? Vector3::Scale(parent_->walkedLossyScale(), localScale()) : localScale();
}

Vector3 Transform::transformPoint(Vector3 local) const {
  // Each transform maps its own space into its parent's (scale, turn, move): one walk up the
  // tree composes them exactly. Most transforms here have no turn (the pool, the levels and
  // their chunks), and they skip it.
  if (walkWanted()) {
    const LayoutWalk walk;
    return transformPoint(local);
  }
  Vector3 p = local;
  // A local x of 1 under scale 2 and position 5 becomes 7, which is then the local point for the
  // next parent up.
  for (const Transform* t = this; t; t = t->parent_) {
    const Vector3 scaled = Vector3::Scale(t->localScale(), p);
    p = t->localPosition() + (IsIdentity(t->localRotation_) ? scaled : t->localRotation_ * scaled);
  }
  return p;
}

Vector3 Transform::inverseTransformPoint(Vector3 world) const {
  if (walkWanted()) {
    const LayoutWalk walk;
    return inverseTransformPoint(world);
  }
  // Undoes transformPoint from the root down: the parents first, then move, turn and scale in
  // reverse order. 7 becomes 7 - 5 = 2, then 2 / 2 = 1.
  const Vector3 offset = (parent_ ? parent_->inverseTransformPoint(world) : world) - localPosition();
  const Vector3 unturned = IsIdentity(localRotation_) ? offset : Quaternion::Inverse(localRotation_) * offset;
  const Vector3 scale = localScale();
  return scale == Vector3::one() ? unturned : SafeDivide(unturned, scale);
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
  Vector3 dir = target - position();
  // A target at our own position gives no direction, so the rotation stays as it is.
  if (dir.sqrMagnitude() > 0) setRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  assert((!newParent || !newParent->isChildOf(this)) && "setParent would make a cycle in the tree");
  if (newParent && newParent->isChildOf(this)) return;

  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  Scene& scene = gameObject().scene();
  invalidateWorld();  // before the move: a new parent may keep nothing, and must not be asked to
  if (parent_) {
    std::erase(parent_->children_, this);
  } else {
    scene.removeRoot(this);
  }
  parent_ = newParent;
  ++hierarchyVersion_;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    scene.addRoot(this);
  }

  if (worldPositionStays) {
    setRotation(worldRot);
    setLocalScale(parent_ ? SafeDivide(worldScale, parent_->lossyScale()) : worldScale);
    setPosition(worldPos);
  }
  gameObject().refreshActiveInHierarchy();
}

Transform* Transform::getChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : gameObject().scene().roots();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::setSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : gameObject().scene().mutableRoots();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the erase, so the index counts the other siblings only: in A B C D, moving A to
  // 2 gives B C A D.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::setAsLastSibling() {
  auto& list = parent_ ? parent_->children_ : gameObject().scene().mutableRoots();
  setSiblingIndex(static_cast<int>(list.size()));
}

Transform* Transform::find(std::string_view path) const {
  const Transform* node = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Skips empty parts, so "/Panel//Button" equals "Panel/Button". An empty path returns this
    // transform.
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : node->children_) {
      // The first match in sibling order wins and is not revisited, even if a later sibling of the
      // same name holds the rest of the path.
      if (child->gameObject().name == part) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    node = next;
  }
  return const_cast<Transform*>(node);
}

bool Transform::isChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == ancestor) return true;
  }
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::copyFrom(const Transform& other) {
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
  invalidateWorld();
}

}  // namespace engine
