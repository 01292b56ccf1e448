#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"

namespace engine {
class Canvas;
class Image;
class Scene;
class Transform;
}  // namespace engine

/// The living sea behind the main screen: the game's own water, light rays and bubbles, a few
/// fish and a shark swimming slowly, in a scene of their own that the world renderer shows
/// while the screen is open. It has nothing to do with the match world: it neither shows it nor
/// counts in it, and its motion is a function of the clock, so no random stream is drawn from
/// and a seeded match is the same with it or without it.
class MenuSea : public engine::Component {
 public:
  /// The template of the sea's objects (a camera, meshes named water, lightray*, bubble*,
  /// fish*, shark).
  std::string seaTemplate = "Prefab/Menu/Sea";
  /// The screen's flat fills that the sea takes the place of: hidden while the sea shows, and
  /// left as they are when there is no sea to show.
  std::vector<engine::Weak<engine::Image>> _covers;

  MenuSea();
  ~MenuSea() override;
  MenuSea(const MenuSea&) = delete;
  MenuSea& operator=(const MenuSea&) = delete;

  /// Whether the sea is what the world renderer shows now.
  [[nodiscard]] bool shown() const noexcept;
  /// Moves every swimmer to where it is `seconds` into its loop (the clock's unscaled time).
  void Pose(float seconds);

 protected:
  void awake() override;
  /// A presentation-only hook: the sea swims while the main screen is open, when the match
  /// loop (which only runs in play) is idle.
  void lateUpdate() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  struct Swimmer {
    engine::Transform* transform = nullptr;  // owned by scene_, which lives as long as this
    enum class Kind { Fish, Shark, Bubble } kind = Kind::Fish;
    float depth = 0;   // the height it swims at
    float speed = 0;   // units a second, the sign its heading
    float phase = 0;   // where in its loop it starts
  };
  void Show(bool show);

  std::unique_ptr<engine::Scene> scene_;
  std::vector<Swimmer> swimmers_;
  engine::Weak<engine::Canvas> canvas_;
  bool showing_ = false;
};
