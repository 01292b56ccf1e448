#pragma once
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class Canvas;
class EventSystem;
class Image;
class InputField;
class Renderer;
class Text;
class TextCache;
class Transform;

/// Draws the screen UI into a renderer's frame: every root screen canvas in drawing order, each
/// depth-first in sibling order. Canvas-group alpha multiplies down the tree, RectMask clips
/// its subtree, button tints colour their target graphics, a focused input field shows a
/// blinking caret; inactive objects and disabled canvases are skipped.
class UIRenderer {
 public:
  UIRenderer(Renderer& renderer, TextCache& text) : renderer_(renderer), text_(text) {}

  /// Adds the UI of the running engine to the renderer's current frame.
  void draw(const EventSystem& events);
  /// Seconds the caret stays on, then off.
  static constexpr double kCaretBlinkSeconds = 0.5;

 private:
  void walk(const Transform& t, float alpha, const PixelRect* clip);
  void drawImage(const Image& image, float alpha);
  void drawText(const Text& text, float alpha);
  void drawCaret(const InputField& field, float alpha);
  void useClip(const PixelRect* clip);

  Renderer& renderer_;
  TextCache& text_;
  std::vector<Canvas*> canvases_;
};

}  // namespace engine
