#pragma once
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class Canvas;
class EventSystem;
class Image;
class InputField;
class Renderer;
class Selectable;
class Text;
class TextCache;
struct TextImage;
class Transform;
struct WorldProjection;

/// Draws the screen UI into a renderer's frame: every root screen canvas in drawing order, each
/// depth-first in sibling order. Canvas-group alpha multiplies down the tree, RectMask clips
/// its subtree, button tints colour their target graphics, a focused input field shows a
/// blinking caret, the event system's selection gets a focus ring while keys or a pad are in
/// use; inactive objects and disabled canvases are skipped.
class UIRenderer {
 public:
  UIRenderer(Renderer& renderer, TextCache& text) : renderer_(renderer), text_(text) {}

  /// Adds the UI of the running engine to the renderer's current frame.
  void draw(const EventSystem& events);
  /// Adds a world-space canvas seen through a camera (a label floating over the sea): its
  /// rectangles are in world units and text is sized by its distance from the camera.
  void drawWorld(const Canvas& canvas, const WorldProjection& view);
  /// A label as it is drawn: its rectangle in target pixels and its picture, fitted to it.
  struct TextLayout {
    PixelRect box;
    const TextImage* image = nullptr;  // null: nothing to draw
    float drawScale = 1;  // the image is drawn this much larger than its pixels (a size in motion)
  };
  /// Lays out a label of the screen UI (or of the world canvas being drawn) as drawing would.
  [[nodiscard]] TextLayout layoutText(const Text& text);
  /// Seconds the caret stays on, then off.
  static constexpr double kCaretBlinkSeconds = 0.5;

 private:
  void walk(const Transform& t, float alpha, const PixelRect* clip);
  void drawImage(const Image& image, float alpha);
  /// A nine-slice sprite over the image's rectangle; false when the image cannot be sliced.
  bool drawSliced(const Image& image, Color color, float alpha);
  void drawText(const Text& text, float alpha);
  void drawCaret(const InputField& field, float alpha);
  void drawFocusRing(const Selectable& s);
  void useClip(const PixelRect* clip);
  [[nodiscard]] float textScale(const Text& text) const;

  Renderer& renderer_;
  TextCache& text_;
  std::vector<Canvas*> canvases_;
  // Set while a world-space canvas is drawn.
  const WorldProjection* world_ = nullptr;
};

}  // namespace engine
