#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

/// Position, rotation and scale of a GameObject relative to its parent, and the object tree:
/// a parent and children in sibling order. World values are composed through the parents on
/// demand and kept until a write to this transform or any of its parents (or a new parent)
/// invalidates them; a kept value is the walk's own result, bit for bit.
class Transform : public Component {
 public:
  // Virtual so that a RectTransform can derive them from its anchors.
  [[nodiscard]] virtual Vector3 localPosition() const { return localPosition_; }
  virtual void setLocalPosition(Vector3 p) {
    localPosition_ = p;
    invalidateWorld();
  }
  [[nodiscard]] Quaternion localRotation() const noexcept { return localRotation_; }
  void setLocalRotation(Quaternion q) noexcept {
    localRotation_ = q;
    invalidateWorld();
  }
  [[nodiscard]] virtual Vector3 localScale() const { return localScale_; }
  virtual void setLocalScale(Vector3 s) {
    localScale_ = s;
    invalidateWorld();
  }
  [[nodiscard]] Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 deg) { setLocalRotation(Quaternion::Euler(deg)); }

  [[nodiscard]] Vector3 position() const;
  void setPosition(Vector3 p);
  [[nodiscard]] Quaternion rotation() const;
  void setRotation(Quaternion q);
  /// setPosition then setRotation. Inline for objects placed and turned every frame (fish):
  /// under a plain root without a turn or scale (the pool) it is a subtraction and two stores.
  void setPositionAndRotation(Vector3 p, Quaternion q) {
    // A RectTransform works out its local position and scale from its rectangle: not the fields.
    if (parent_ && !isRect_ && parent_->isPlainRoot()) {
      setPositionAndRotationUnder(*parent_, p, q);
      return;
    }
    setPosition(p);
    setRotation(q);
  }
  /// Whether this transform places its children in the world by its position alone: a root (no
  /// parent) without a turn or a scale, and not a RectTransform. A caller that places many
  /// children of one root asks once, then places each with setPositionAndRotationUnder.
  [[nodiscard]] bool isPlainRoot() const noexcept { return !parent_ && !isRect_ && turnsAndScalesNothing(); }
  /// setPositionAndRotation for a transform whose parent is `root`, a plain root, and which is not
  /// a RectTransform itself (the caller has checked both): the same values, without the checks.
  void setPositionAndRotationUnder(const Transform& root, Vector3 p, Quaternion q) noexcept {
    localPosition_ = p - root.localPosition_;
    localRotation_ = q;
    invalidateWorld();
  }
  [[nodiscard]] Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 deg) { setRotation(Quaternion::Euler(deg)); }
  /// Product of the local scales up the tree.
  [[nodiscard]] Vector3 lossyScale() const;
  /// The world values worked out up the parent chain afresh, never from what is kept: for
  /// checking that the kept values are the walk's.
  [[nodiscard]] Vector3 walkedPosition() const;
  [[nodiscard]] Quaternion walkedRotation() const;
  [[nodiscard]] Vector3 walkedLossyScale() const;

  [[nodiscard]] Vector3 forward() const { return rotation() * Vector3::forward(); }
  [[nodiscard]] Vector3 up() const { return rotation() * Vector3::up(); }
  [[nodiscard]] Vector3 right() const { return rotation() * Vector3::right(); }

  [[nodiscard]] Vector3 transformPoint(Vector3 local) const;
  [[nodiscard]] Vector3 inverseTransformPoint(Vector3 world) const;
  [[nodiscard]] Vector3 transformDirection(Vector3 local) const { return rotation() * local; }
  void translate(Vector3 worldDelta) { setPosition(position() + worldDelta); }
  /// Turns the forward axis to point at `target`.
  void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());

  // ---- hierarchy
  [[nodiscard]] Transform* parent() const noexcept { return parent_; }
  /// Re-parents; with worldPositionStays the world position, rotation and scale are kept.
  void setParent(Transform* newParent, bool worldPositionStays = true);
  [[nodiscard]] int childCount() const noexcept { return static_cast<int>(children_.size()); }
  [[nodiscard]] Transform* getChild(int index) const;
  [[nodiscard]] const std::vector<Transform*>& children() const noexcept { return children_; }
  /// Makes room for `count` more children, so that attaching them later allocates nothing.
  void reserveChildren(int count) { children_.reserve(children_.size() + static_cast<size_t>(count)); }
  [[nodiscard]] int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling();
  /// The descendant at a slash-separated path of child names ("Panel/Button"); null if absent.
  [[nodiscard]] Transform* find(std::string_view path) const;
  [[nodiscard]] bool isChildOf(const Transform* ancestor) const;
  [[nodiscard]] Transform* root();

  /// Changes whenever any object anywhere changes parent: lets layouts cache what depends on
  /// the shape of the tree.
  [[nodiscard]] static uint64_t HierarchyVersion() noexcept { return hierarchyVersion_; }

  /// Whether this is a RectTransform: layouts ask it of every parent, where a dynamic_cast
  /// walking the type tree cost a tenth of a match frame.
  [[nodiscard]] bool isRect() const noexcept { return isRect_; }

  /// Open while one query walks up the tree from a RectTransform (a world position, a point
  /// mapped through the parents). Nothing can change a layout inside a const query, so a
  /// rectangle worked out once may be kept until the walk ends, instead of each level working
  /// out all of its parents' again (quadratic in the depth; a fifth of a match frame in the HUD's
  /// markers). A caller may hold one open across several queries and moves that change no
  /// rectangle (no anchors, pivots, sizes, parents, screen or canvas settings; positions and
  /// rotations may change): they then share the rectangles. Walks nest: the outermost counts.
  /// Layouts live on the main thread; the counter is per thread all the same.
  class LayoutWalk {
   public:
    LayoutWalk() noexcept : outer_(current_ != 0) {
      if (!outer_) current_ = ++count_;
    }
    ~LayoutWalk() {
      if (!outer_) current_ = 0;
    }
    LayoutWalk(const LayoutWalk&) = delete;
    LayoutWalk& operator=(const LayoutWalk&) = delete;
    /// The open walk's number, 0 when none is open.
    [[nodiscard]] static uint64_t Current() noexcept { return current_; }

   private:
    bool outer_;  // another walk was open already
    static inline thread_local uint64_t current_ = 0;
    static inline thread_local uint64_t count_ = 0;
  };

 protected:
  /// Whether a query on this transform should open a layout walk first (plain transforms never
  /// pay for one).
  [[nodiscard]] bool walkWanted() const noexcept { return isRect_ && LayoutWalk::Current() == 0; }

  /// Forgets the world values kept here and below: call after any change of the local values
  /// or of the parent. Cheap when nothing below has been asked for its world values since the
  /// last change (a fish placed every frame and never read back).
  void invalidateWorld() noexcept {
    if (worldKept_ != 0 || keptBelow_) forgetWorld();
  }

  bool isRect_ = false;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

 private:
  friend class GameObject;
  friend class Scene;
  void copyFrom(const Transform& other);
  void forgetWorld() noexcept;
  /// Notes that a value is kept here: this and every parent up to one already marked get
  /// keptBelow_, so that a write anywhere up the chain reaches it.
  void keep(uint8_t value) const noexcept;

  // The world values kept since the last write up the chain, by kWorld* bit. A chain through a
  // RectTransform keeps no position or scale: its local values follow anchors, sizes and the
  // screen, which change without a write here.
  static constexpr uint8_t kWorldPosition = 1, kWorldRotation = 2, kWorldScale = 4;
  mutable uint8_t worldKept_ = 0;
  /// This transform or one below it keeps a value (never false while one does: a parent of a
  /// transform with the mark has it too).
  mutable bool keptBelow_ = false;
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_;
  /// The local rotation and scale are the identity's bit for bit: whole-word compares instead of
  /// seven float ones (a -0 counts as a turn here, and takes the general path).
  [[nodiscard]] bool turnsAndScalesNothing() const noexcept {
    // Word compares written out: a memcmp of the fields was a library call on every placement.
    constexpr uint32_t kOne = std::bit_cast<uint32_t>(1.0f);
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    return (bits(localRotation_.x) | bits(localRotation_.y) | bits(localRotation_.z)) == 0 &&
           bits(localRotation_.w) == kOne && bits(localScale_.x) == kOne && bits(localScale_.y) == kOne &&
           bits(localScale_.z) == kOne;
  }

  static inline uint64_t hierarchyVersion_ = 0;
};

}  // namespace engine
