#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

class NameAIUIProxy;
namespace engine {
class Image;
class Transform;
}  // namespace engine

/// The HUD's layer of AI shark markers, drawn under every panel and button of the HUD. Before a
/// frame is drawn it sets the markers' names upright beside their arrows and moves apart the
/// names that would cover each other or one of the HUD's notices. Names pushed out of a crowd
/// stay as near their arrows as the crowd allows, and one moved farther than `leaderAfter` gets
/// a thin line back to its arrow, so each name can still be told to its marker.
class MarkerLayer : public engine::Component, public engine::DrawPreparer {
 public:
  /// Layer units kept free between two names, and between a name and a notice.
  float nameGap = 4;
  /// Shown rectangles the names keep clear of (the thirty-seconds notice, the final digits).
  std::vector<engine::Weak<engine::Transform>> keepClear;
  /// How far (layer units) a name may stand from its place beside the arrow without a line.
  float leaderAfter = 40;
  float leaderWidth = 4;

  /// Places the names of the visible markers. Does nothing when no marker, name or notice has
  /// moved since the last time. Costs O(n log n) in markers.
  void ArrangeNames();
  void prepareDraw() override { ArrangeNames(); }

  /// The line drawn from marker `marker`'s arrow to its name, or null when it has none.
  [[nodiscard]] const engine::Image* LeaderOf(const NameAIUIProxy* marker) const;

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override { onDisable(); }

 private:
  struct Placed {
    engine::Vector2 center;  // where the name goes, in layer coordinates
    engine::Vector2 half;    // half the name's size
    NameAIUIProxy* marker = nullptr;
    engine::Vector2 home;    // beside the arrow
    engine::Vector2 arrow;   // the arrow's inner end
    engine::Vector2 at;      // the marker's own place
    engine::Vector2 right;   // the marker's turn, as its right axis
    float scale = 1;
    float z = 0;
    int group = 0;
  };
  struct Box {
    engine::Vector2 min, max;
  };
  // Names placed edge to edge, top first, as a range of the sorted order. It stands where the
  // names' squared distances from their own places add up least: its top is the mean of each
  // name's wanted top raised by what stands above it in the stack.
  struct Stack {
    size_t first, last;
    float top, height, sum;
    int count;
    [[nodiscard]] float bottom() const { return top - height; }
  };

  void findMarkers();
  [[nodiscard]] bool inputsChanged();
  void gather();
  void keepOffNotices(Placed& p) const;
  void separate(size_t first, size_t last);
  void placeLeader(size_t slot, const Placed& p);

  std::vector<engine::Weak<NameAIUIProxy>> markers_;  // the layer's children that are markers
  uint64_t markersVersion_ = ~0ull;
  std::vector<Placed> placed_;
  std::vector<Box> notices_;
  std::vector<uint32_t> order_;
  std::vector<Stack> stacks_;
  std::vector<uint64_t> inputs_, lastInputs_;
  std::vector<engine::Weak<engine::Image>> leaders_;
  std::vector<const NameAIUIProxy*> leaderOwners_;
};
