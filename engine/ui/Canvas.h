#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenOverlay, WorldSpace };

/// The root (or a nested part) of a UI tree. A root screen canvas fills the screen: its
/// rectangle is the screen scaled to the reference resolution, so layouts authored for
/// 1920x1080 fit any window. Disabling a canvas hides its subtree and takes it out of
/// hit-testing. Root canvases draw in sortingOrder.
class Canvas : public Component {
 public:
  Canvas() { markUiKind(kUiCanvas); }
  RenderMode renderMode = RenderMode::ScreenOverlay;
  int sortingOrder = 0;
  Vector2 referenceResolution{1920, 1080};
  /// 0 scales by width, 1 by height, in between a blend (in log space).
  float matchWidthOrHeight = 0.5f;
  /// The least width a screen canvas keeps, in canvas units: on a screen narrower than that (a
  /// phone held upright) it scales by the width alone, so layouts made for that width still fit.
  /// 0 leaves the blend as it is.
  float minWidth = 0;
  /// The camera a world-space canvas is seen through.
  Weak<Camera> worldCamera;

  /// No canvas above it.
  [[nodiscard]] bool isRootCanvas() const;
  [[nodiscard]] Canvas* rootCanvas();
  /// Screen pixels per canvas unit (1 for world-space canvases).
  [[nodiscard]] float scaleFactor() const;
  [[nodiscard]] Vector2 screenSizeInCanvasUnits() const;
  /// True when this canvas and every canvas above it is enabled.
  [[nodiscard]] bool visibleInHierarchy() const;

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void drive(bool on);

  // The last scale worked out and what it was worked out from: every rectangle of a screen
  // canvas asks for it, and a log2 and an exp2 on each ask were most of a UI layout's cost.
  struct ScaleInputs {
    int screenWidth = -1, screenHeight = -1;  // inside the safe insets
    Vector2 referenceResolution;
    float matchWidthOrHeight = 0, minWidth = 0;
    bool operator==(const ScaleInputs&) const = default;
  };
  mutable ScaleInputs scaleInputs_;
  mutable float scale_ = 1;
};

}  // namespace engine
