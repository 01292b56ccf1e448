#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector3.h"

class BoidsChunk;
class SharkCtrl;

/// On the root of a level template: the playable rectangle, the sea-floor map that moves
/// sideways each match, and the level's fish chunks. Every frame of play it runs only the chunks
/// and schools near the player's shark, which keeps the fish simulation affordable.
class LevelProxy : public engine::Component {
 public:
  static constexpr float maxMapX = 300;
  static constexpr float minMapX = -100;

  engine::Rect limit;
  engine::Weak<engine::Transform> map;
  /// Every chunk of the level (root or descendants, hierarchy order), found at creation. The
  /// chunks live and die with the level object, which the pool never destroys in a run.
  std::vector<BoidsChunk*> _BoidsChunks;
  /// The chunks within 90 units of the player's shark, rebuilt (not reallocated) every frame.
  std::vector<BoidsChunk*> _ActiveBoidChunks;
  engine::Weak<SharkCtrl> sharkCtrl;

  [[nodiscard]] const engine::Rect& _Limit() const noexcept { return limit; }
  [[nodiscard]] engine::Transform* _Map() const noexcept { return map.get(); }

  /// Prepares the level for a match.
  void Init();
  /// The per-frame proximity pass.
  void OnUpdate();
  /// Returns the level's fish and the level itself to the pool.
  void ResetResource();

 protected:
  void awake() override;

 private:
  /// Fills the pool with the fish the level can hold at once, the first time it is set up.
  void PrewarmFish();

  bool prewarmed_ = false;
  /// The world position of each of `_BoidsChunks`, in the same order, read at Init. Chunks are
  /// scenery: nothing moves them or their level during a match, so the pass tests distances to
  /// these instead of walking each chunk's transform (a far chunk costs a few nanoseconds).
  std::vector<engine::Vector3> chunkPositions_;
};
