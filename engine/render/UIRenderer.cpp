#include "engine/render/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextCache.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Clamps, then rounds to nearest: 0.5 becomes 128.
uint8_t ToByte(float c) { return static_cast<uint8_t>(Mathf::Clamp01(c) * 255.0f + 0.5f); }

// A rectangle's corners in target pixels (origin top left): bottom left, top left, top right,
// bottom right of the UI rectangle.
struct Quad {
  float x[4], y[4];
  // The point at (u, v) of the rectangle, u rightwards and v upwards in [0, 1].
  void at(float u, float v, DrawVertex& out) const {
    out.x = x[0] + (x[3] - x[0]) * u + (x[1] - x[0]) * v;
    out.y = y[0] + (y[3] - y[0]) * u + (y[1] - y[0]) * v;
  }
  [[nodiscard]] float minX() const { return std::min({x[0], x[1], x[2], x[3]}); }
  [[nodiscard]] float maxX() const { return std::max({x[0], x[1], x[2], x[3]}); }
  [[nodiscard]] float minY() const { return std::min({y[0], y[1], y[2], y[3]}); }
  [[nodiscard]] float maxY() const { return std::max({y[0], y[1], y[2], y[3]}); }
};

// A rectangle's corners in target pixels, through the camera for a world-space canvas.
Quad PixelQuad(const RectTransform& rt, int targetHeight, const WorldProjection* world) {
  auto c = rt.worldCorners();
  Quad q{};
  for (size_t i = 0; i < 4; ++i) {
    if (world) {
      // One corner that cannot be projected empties the whole quad; its zero size then covers no
      // pixels.
      if (!world->project(c[i], q.x[i], q.y[i])) return Quad{};  // behind the camera: nothing
    } else {
      q.x[i] = c[i].x;
      q.y[i] = static_cast<float>(targetHeight) - c[i].y;  // the UI's y runs up, the target's down
    }
  }
  return q;
}

PixelRect Bounds(const Quad& q) {
  int x0 = static_cast<int>(std::floor(q.minX() + 0.5f)), y0 = static_cast<int>(std::floor(q.minY() + 0.5f));
  int x1 = static_cast<int>(std::floor(q.maxX() + 0.5f)), y1 = static_cast<int>(std::floor(q.maxY() + 0.5f));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that do not meet give a size of 0, not a negative one.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The graphic's colour under the tint of a selectable that targets it: on its own object, or a
// parent's whose press area is larger than its picture (an icon inside a finger-sized button).
Color TintedColor(const Graphic& g) {
  Color c = g.color;
  int levels = 0;
  for (const Transform* t = &g.transform(); t && levels < 2; t = t->parent(), ++levels) {
    for (const auto& comp : t->gameObject().components()) {
      auto* s = dynamic_cast<const Selectable*>(comp.get());
      if (s && s->enabled() && s->targetGraphic.get() == &g) {
        Color tint = s->currentTint();
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
      }
    }
  }
  return c;
}

void SetColor(DrawVertex& v, Color c, float alpha) {
  v.r = ToByte(c.r);
  v.g = ToByte(c.g);
  v.b = ToByte(c.b);
  // Opacity goes into alpha alone; the colour is not premultiplied.
  v.a = ToByte(c.a * alpha);
}

}  // namespace

void UIRenderer::draw(const EventSystem& events) {
  events.screenCanvases(canvases_);
  for (const Canvas* c : canvases_) {
    if (!c->isActiveAndEnabled() || !c->visibleInHierarchy()) continue;
    const Transform* parent = c->transform().parent();
    walk(c->transform(), parent ? GroupStateOf(*parent).alpha : 1.0f, nullptr);
  }
  renderer_.setClip(nullptr);
  // The focus ring, over everything: the selection is the topmost thing at its centre whenever
  // keys can reach it, and a ring under a neighbour's picture would be hard to see.
  if (const Selectable* s = events.selected(); s && events.focusVisible() && events.reachable(*s)) drawFocusRing(*s);
}

void UIRenderer::drawFocusRing(const Selectable& s) {
  auto* rt = dynamic_cast<const RectTransform*>(&s.transform());
  if (!rt) return;
  const PixelRect box = Bounds(PixelQuad(*rt, renderer_.height(), nullptr));
  // A few pixels clear of the button and about as thick, at any resolution.
  const float thick = std::max(3.0f, std::round(static_cast<float>(renderer_.height()) / 270.0f));
  const float gap = thick;
  const float x0 = static_cast<float>(box.x) - gap - thick, y0 = static_cast<float>(box.y) - gap - thick;
  const float x1 = static_cast<float>(box.x + box.width) + gap + thick;
  const float y1 = static_cast<float>(box.y + box.height) + gap + thick;
  const float edges[4][4] = {
      {x0, y0, x1, y0 + thick}, {x0, y1 - thick, x1, y1}, {x0, y0 + thick, x0 + thick, y1 - thick},
      {x1 - thick, y0 + thick, x1, y1 - thick}};
  for (int pass = 0; pass < 2; ++pass) {
    // A dark outline under a light ring: visible on the bright play button and on the dark sea.
    const float grow = pass == 0 ? 1.5f : 0.0f;
    const Color c = pass == 0 ? Color{0.0f, 0.1f, 0.2f, 0.8f} : Color{1.0f, 0.92f, 0.35f, 1.0f};
    for (const auto& e : edges) {
      DrawVertex quad[4];
      const float xs[4] = {e[0] - grow, e[0] - grow, e[2] + grow, e[2] + grow};
      const float ys[4] = {e[3] + grow, e[1] - grow, e[1] - grow, e[3] + grow};
      for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        SetColor(quad[i], c, 1.0f);
      }
      renderer_.addQuad(quad, 0);
    }
  }
}

void UIRenderer::drawWorld(const Canvas& canvas, const WorldProjection& view) {
  if (!canvas.isActiveAndEnabled() || !canvas.visibleInHierarchy()) return;
  // Points at the caller's projection for the length of this call and must be reset afterwards, or
  // the next screen canvas would be projected too.
  world_ = &view;
  const Transform* parent = canvas.transform().parent();
  walk(canvas.transform(), parent ? GroupStateOf(*parent).alpha : 1.0f, nullptr);
  world_ = nullptr;
  renderer_.setClip(nullptr);
}

void UIRenderer::walk(const Transform& t, float alpha, const PixelRect* clip) {
  const GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  PixelRect masked;
  // A mask clips what lies on its object, not the object's own graphics, which may reach past
  // its rectangle (a panel's shadow).
  const PixelRect* ownClip = clip;
  const InputField* focusedField = nullptr;
  // The UI classes are told apart by their kind marks, which cost a bit test where a cast of
  // every component of every drawn object cost a good part of the walk.
  const auto* rect = t.isRect() ? static_cast<const RectTransform*>(&t) : nullptr;
  for (const auto& comp : go.components()) {
    const Component* c = comp.get();
    const uint8_t kinds = c->uiKinds();
    if ((kinds & Component::kUiCanvas) && !c->enabled()) return;
    if ((kinds & Component::kUiCanvasGroup) && c->enabled()) {
      const auto* group = static_cast<const CanvasGroup*>(c);
      alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    } else if ((kinds & Component::kUiRectMask) && c->enabled()) {
      if (rect) {
        PixelRect own = Bounds(PixelQuad(*rect, renderer_.height(), world_));
        masked = clip ? Intersect(*clip, own) : own;
        clip = &masked;
      }
    } else if (kinds & Component::kUiSelectable) {
      if (auto* field = dynamic_cast<const InputField*>(c); field && field->enabled() && field->isFocused())
        focusedField = field;
    }
  }
  // A held button shrinks with what is on it: everything drawn from here to the end of its
  // subtree is scaled about its centre once drawn.
  const Selectable* held = nullptr;
  for (const auto& comp : go.components()) {
    if (!(comp->uiKinds() & Component::kUiSelectable)) continue;
    auto* s = static_cast<const Selectable*>(comp.get());
    if (s->enabled() && s->isPressed() && s->IsInteractable() && s->pressedScale != 1) held = s;
  }
  const size_t heldMark = renderer_.vertexCount();
  if (alpha > 0 && !(ownClip && ownClip->empty())) {
    for (const auto& comp : go.components()) {
      if (!(comp->uiKinds() & Component::kUiGraphic)) continue;
      auto* g = static_cast<const Graphic*>(comp.get());
      if (!g->enabled() || !g->rectTransform()) continue;
      renderer_.setClip(ownClip);
      if (auto* image = dynamic_cast<const Image*>(g)) {
        drawImage(*image, alpha);
      } else if (auto* text = dynamic_cast<const Text*>(g)) {
        drawText(*text, alpha);
      }
    }
  }
  for (const Transform* child : t.children()) walk(*child, alpha, clip);
  if (focusedField && alpha > 0) {
    renderer_.setClip(clip);
    drawCaret(*focusedField, alpha);
  }
  if (held) {
    if (auto* rt = dynamic_cast<const RectTransform*>(&t)) {
      Quad q = PixelQuad(*rt, renderer_.height(), world_);
      float cx = (q.x[0] + q.x[1] + q.x[2] + q.x[3]) / 4, cy = (q.y[0] + q.y[1] + q.y[2] + q.y[3]) / 4;
      renderer_.scaleSince(heldMark, cx, cy, held->pressedScale);
    }
  }
}

bool UIRenderer::drawSliced(const Image& image, Color color, float alpha) {
  const RectTransform& rt = *image.rectTransform();
  Quad q = PixelQuad(rt, renderer_.height(), world_);
  float w = std::hypot(q.x[3] - q.x[0], q.y[3] - q.y[0]), h = std::hypot(q.x[1] - q.x[0], q.y[1] - q.y[0]);
  if (w <= 0 || h <= 0) return true;  // nothing to draw, and nothing to fall back to
  // Target pixels a UI unit spans: the canvas's scale on screen, the projected size in the world.
  float unitPixels = rt.rect().width > 0 ? w / rt.rect().width : 1;
  const Sprite& s = image.sprite->forDensity(unitPixels);
  if (!s.texture || s.texture->empty() || s.pixelsPerUnit <= 0) return false;
  BackendTexture texture = renderer_.textureFor(s.texture);
  float k = unitPixels / s.pixelsPerUnit;  // target pixels a texture pixel covers
  auto tw = static_cast<float>(s.texture->width), th = static_cast<float>(s.texture->height);
  float sw = s.width > 0 ? s.width : tw, sh = s.height > 0 ? s.height : th;

  // The drawn area in the rectangle's own (u, v) units: the rectangle plus the outset.
  float left = -s.outset[0] * k / w, right = 1 + s.outset[2] * k / w;
  float bottom = -s.outset[1] * k / h, top = 1 + s.outset[3] * k / h;
  // Corners keep their size unless the box is smaller than two of them: then they share it.
  float bl = s.border[0] * k, br = s.border[2] * k, bb = s.border[1] * k, bt = s.border[3] * k;
  float outerW = (right - left) * w, outerH = (top - bottom) * h;
  if (bl + br > outerW && bl + br > 0) {
    float f = outerW / (bl + br);
    bl *= f;
    br *= f;
  }
  if (bb + bt > outerH && bb + bt > 0) {
    float f = outerH / (bb + bt);
    bb *= f;
    bt *= f;
  }
  const float us[4] = {left, left + bl / w, right - br / w, right};
  const float vs[4] = {bottom, bottom + bb / h, top - bt / h, top};
  // Texture coordinates of the same lines: v runs down the texture, the UI's v up.
  const float tus[4] = {s.x / tw, (s.x + s.border[0]) / tw, (s.x + sw - s.border[2]) / tw, (s.x + sw) / tw};
  const float tvs[4] = {(s.y + sh) / th, (s.y + sh - s.border[1]) / th, (s.y + s.border[3]) / th, s.y / th};
  DrawVertex vertices[16];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      DrawVertex& v = vertices[row * 4 + col];
      q.at(us[col], vs[row], v);
      v.u = tus[col];
      v.v = tvs[row];
      SetColor(v, color, alpha);
    }
  }
  int indices[54];
  int n = 0;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      int a = row * 4 + col, b = a + 4, c = b + 1, d = a + 1;  // bottom left, top left, top right, bottom right
      for (int i : {a, b, c, a, c, d}) indices[n++] = i;
    }
  }
  renderer_.addTriangles(vertices, 16, indices, n, texture);
  return true;
}

void UIRenderer::drawImage(const Image& image, float alpha) {
  Color color = TintedColor(image);
  if (color.a * alpha <= 0) return;
  if (image.type == Image::Type::Sliced && image.sprite && image.sprite->sliced() && drawSliced(image, color, alpha)) {
    return;
  }
  Quad q = PixelQuad(*image.rectTransform(), renderer_.height(), world_);

  // The sprite's rectangle in texture coordinates: (u0, v0) at the image's bottom left.
  BackendTexture texture = 0;
  float u0 = 0, u1 = 1, v0 = 1, v1 = 0;
  float area[4] = {0, 1, 0, 1};  // the part of the rectangle drawn: u min, u max, v min, v max
  const Sprite* s = image.sprite.get();
  if (s && !s->sharper.empty()) {
    // A picture that comes in several sizes: the smallest that still covers the pixels it is
    // drawn on. The software backend samples the nearest texel, so a picture shrunk a lot
    // there looks ragged, and even a smoothing window renderer loses its fine lines.
    float w = std::hypot(q.x[3] - q.x[0], q.y[3] - q.y[0]);
    float unitPixels = image.rectTransform()->rect().width > 0 ? w / image.rectTransform()->rect().width : 1;
    s = &s->forDensity(unitPixels);
  }
  if (s && s->texture && !s->texture->empty()) {
    texture = renderer_.textureFor(s->texture);
    auto tw = static_cast<float>(s->texture->width), th = static_cast<float>(s->texture->height);
    float sw = s->width > 0 ? s->width : tw, sh = s->height > 0 ? s->height : th;
    u0 = s->x / tw;
    u1 = (s->x + sw) / tw;
    v0 = (s->y + sh) / th;
    v1 = s->y / th;
    if (image.preserveAspect && sw > 0 && sh > 0) {
      float w = std::hypot(q.x[3] - q.x[0], q.y[3] - q.y[0]), h = std::hypot(q.x[1] - q.x[0], q.y[1] - q.y[0]);
      if (w > 0 && h > 0) {
        float spriteAspect = sw / sh, rectAspect = w / h;
        if (spriteAspect > rectAspect) {
          float used = rectAspect / spriteAspect;
          area[2] = (1 - used) / 2;
          area[3] = 1 - area[2];
        } else {
          float used = spriteAspect / rectAspect;
          area[0] = (1 - used) / 2;
          area[1] = 1 - area[0];
        }
      }
    }
  }
  // A point of the drawn area, given in its own [0, 1] square.
  auto vertex = [&](float a, float b) {
    DrawVertex v;
    float u = area[0] + (area[1] - area[0]) * a, w = area[2] + (area[3] - area[2]) * b;
    q.at(u, w, v);
    v.u = u0 + (u1 - u0) * a;
    v.v = v0 + (v1 - v0) * b;
    SetColor(v, color, alpha);
    return v;
  };

  float fill = Mathf::Clamp01(image.fillAmount);
  if (image.type == Image::Type::Filled && fill <= 0) return;
  if (image.type == Image::Type::Simple || fill >= 1 || image.fillMethod != Image::FillMethod::Radial360) {
    float a0 = 0, a1 = 1, b0 = 0, b1 = 1;
    if (image.type == Image::Type::Filled && image.fillMethod == Image::FillMethod::Horizontal) {
      if (image.fillOrigin == 1) a0 = 1 - fill; else a1 = fill;
    } else if (image.type == Image::Type::Filled && image.fillMethod == Image::FillMethod::Vertical) {
      if (image.fillOrigin == 1) b0 = 1 - fill; else b1 = fill;
    }
    DrawVertex quad[4] = {vertex(a0, b0), vertex(a0, b1), vertex(a1, b1), vertex(a1, b0)};
    renderer_.addQuad(quad, texture);
    return;
  }

  // Radial: a fan from the centre, clockwise from the edge the origin names (0 bottom, 1 right,
  // 2 top, 3 left). The rim is straight between the corners, so the fan's points are the start,
  // the corners passed and the end.
  static constexpr float kStart[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const float* d0 = kStart[std::clamp(image.fillOrigin, 0, 3)];
  float end = fill * 2 * kPi;
  auto rim = [&](float angle) {
    const float cosine = std::cos(angle), sine = std::sin(angle);
    float dx = d0[0] * cosine + d0[1] * sine, dy = -d0[0] * sine + d0[1] * cosine;
    float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return vertex(0.5f + dx * k, 0.5f + dy * k);
  };
  DrawVertex fan[8];
  int n = 0;
  fan[n++] = vertex(0.5f, 0.5f);
  fan[n++] = rim(0);
  for (int corner = 0; corner < 4; ++corner) {
    float angle = (0.25f + 0.5f * static_cast<float>(corner)) * kPi;
    if (angle < end) fan[n++] = rim(angle);
  }
  fan[n++] = rim(end);
  int indices[18];
  int count = 0;
  for (int i = 1; i + 1 < n; ++i) {
    indices[count++] = 0;
    indices[count++] = i;
    indices[count++] = i + 1;
  }
  renderer_.addTriangles(fan, n, indices, count, texture);
}

namespace {
// Anchors count along rows of three: 5 is column 2 (right) in row 1 (middle).
int HorizontalAlign(TextAnchor a) { return static_cast<int>(a) % 3; }
int VerticalAlign(TextAnchor a) { return static_cast<int>(a) / 3; }  // 0 upper, 1 middle, 2 lower

}  // namespace

float UIRenderer::textScale(const Text& text) const {
  // The absolute value keeps the size positive under a mirrored scale.
  float scale = std::fabs(text.transform().lossyScale().y);
  if (!world_) return scale;
  // World units to pixels at the text's distance, rounded to whole pixel sizes so that a
  // camera drifting a little does not make the label's image again every frame.
  float depth = world_->depthOf(text.transform().position());
  // A scale of 0 tells layoutText to make no image; this also keeps the divisions below from
  // meeting a zero.
  if (depth <= world_->nearClip || text.fontSize <= 0) return 0;
  // Font size 20 at scale 0.01 with focalY 1000 and depth 9 gives 22.2, rounded to 22 pixels, so
  // the scale returned is 1.1.
  float px = std::round(static_cast<float>(text.fontSize) * scale * world_->focalY / depth);
  return px / static_cast<float>(text.fontSize);
}

UIRenderer::TextLayout UIRenderer::layoutText(const Text& text) {
  TextLayout out;
  if (text.text.empty() || !text.rectTransform()) return out;
  out.box = Bounds(PixelQuad(*text.rectTransform(), renderer_.height(), world_));
  TextStyle style;
  style.fontSize = text.fontSize;
  style.scale = textScale(text);
  if (style.scale <= 0) return out;
  Color color = TintedColor(text);
  style.rgb = (static_cast<uint32_t>(ToByte(color.r)) << 16) | (static_cast<uint32_t>(ToByte(color.g)) << 8) |
              ToByte(color.b);
  style.bold = text.bold;
  style.richText = text.richText;
  style.wrapWidth = text.wrap ? std::max(1, out.box.width) : 0;
  style.hAlign = HorizontalAlign(text.alignment);
  if (text.minFitScale > 0) {
    style.boxWidth = std::max(1, out.box.width);
    style.boxHeight = std::max(1, out.box.height);
    style.minScale = text.minFitScale;
    style.maxLines = text.maxLines;
  }
  out.image = text_.get(text.text, style, &out.drawScale);
  return out;
}

void UIRenderer::drawText(const Text& text, float alpha) {
  if (text.text.empty()) return;
  Color color = TintedColor(text);
  if (color.a * alpha <= 0) return;
  const TextLayout laid = layoutText(text);
  const TextImage* image = laid.image;
  if (!image) return;
  const PixelRect& box = laid.box;

  int h = HorizontalAlign(text.alignment), v = VerticalAlign(text.alignment);
  auto fw = static_cast<float>(image->width), fh = static_cast<float>(image->height);
  if (laid.drawScale != 1) {
    fw = std::round(fw * laid.drawScale);
    fh = std::round(fh * laid.drawScale);
  }
  const int width = static_cast<int>(fw), height = static_cast<int>(fh);
  int x = h == 0 ? box.x : h == 1 ? box.x + (box.width - width) / 2 : box.x + box.width - width;
  int y = v == 0 ? box.y : v == 1 ? box.y + (box.height - height) / 2 : box.y + box.height - height;
  auto fx = static_cast<float>(x), fy = static_cast<float>(y);
  DrawVertex quad[4];
  float xs[4] = {fx, fx, fx + fw, fx + fw}, ys[4] = {fy + fh, fy, fy, fy + fh};
  float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = xs[i];
    quad[i].y = ys[i];
    quad[i].u = us[i];
    quad[i].v = vs[i];
    SetColor(quad[i], Color::white(), color.a * alpha);  // the colour is in the texture
  }
  renderer_.addQuad(quad, image->texture);
}

void UIRenderer::drawCaret(const InputField& field, float alpha) {
  // On for the first half of each blink period after the start of the run.
  if (std::fmod(Time::preciseUnscaledTime(), 2 * kCaretBlinkSeconds) >= kCaretBlinkSeconds) return;
  const Text* label = field.textComponent.get();
  if (!label || !label->rectTransform() || !label->isActiveAndEnabled()) return;
  const TextLayout laid = layoutText(*label);
  PixelRect box = laid.box;
  // The label may have been shrunk to fit its box: the caret follows its drawn size.
  float scale = laid.image ? laid.image->scale * laid.drawScale : textScale(*label);
  int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(label->fontSize) * scale)));
  const std::string& all = field.text();
  int before = text_.measure(std::string_view(all).substr(0, field.caretPosition()), px, label->bold);
  int total = text_.measure(all, px, label->bold);
  int lineH = text_.lineHeight(px, label->bold);
  if (lineH <= 0) return;
  int h = HorizontalAlign(label->alignment), v = VerticalAlign(label->alignment);
  int start = h == 0 ? box.x : h == 1 ? box.x + (box.width - total) / 2 : box.x + box.width - total;
  int top = v == 0 ? box.y : v == 1 ? box.y + (box.height - lineH) / 2 : box.y + box.height - lineH;
  float width = std::max(2.0f, std::round(3.0f * scale));
  auto x0 = static_cast<float>(start + before), y0 = static_cast<float>(top);
  auto y1 = static_cast<float>(top + lineH);
  Color c = TintedColor(*label);
  DrawVertex quad[4];
  float xs[4] = {x0, x0, x0 + width, x0 + width}, ys[4] = {y1, y0, y0, y1};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = xs[i];
    quad[i].y = ys[i];
    SetColor(quad[i], c, alpha);
  }
  renderer_.addQuad(quad, 0);
}

}  // namespace engine
