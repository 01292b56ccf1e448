// Software renders of small UI trees, read back and checked at chosen pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/OffscreenView.h"
#include "engine/render/TextCache.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "support/TestHost.h"

namespace {

using namespace engine;

// The channels are int, so Near's failure message prints them as numbers; a uint8_t would be
// streamed as a character.
struct Rgba {
  int r, g, b, a;
};

// A 192x108 screen, so one screen pixel is ten canvas units and a rectangle of 400 x 400 units
// at the centre covers pixels 76..115 x 34..73 (rows counted from the top).
class UIDrawTest : public ::testing::Test {
 protected:
  // The screen, the view and the row stride in at() all use this size and must agree. Every pixel
  // probed in the tests is worked out for it.
  static constexpr int kWidth = 192, kHeight = 108;

  // host and view are already built when this body runs, so addCanvas can reach the scene.
  UIDrawTest() {
    Screen::SetSize(kWidth, kHeight);
    canvas = addCanvas("Canvas");
  }
  // The size is set through a static call and would outlive the fixture, so 1280 x 720 is put back
  // for whatever runs later in the process.
  ~UIDrawTest() override { Screen::SetSize(1280, 720); }

  // No parent is passed, so the canvas is a root of the scene, next to the fixture's own canvas
  // rather than inside it.
  Canvas* addCanvas(const std::string& name) {
    GameObject* go = host.scene().createGameObject(name);
    go->addComponent<RectTransform>();
    return go->addComponent<Canvas>();
  }

  // A null parent means the fixture's canvas, not a scene root. pos runs from the centre of the
  // parent with y upwards, in canvas units: pos {300, 0} with size {400, 400} is centred on column
  // 96 + 30 = 126 and covers columns 106..145.
  RectTransform* addRect(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = host.scene().createGameObject(name, parent ? parent : &canvas->transform());
    auto* rt = go->addComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }

  Image* addImage(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Color c) {
    Image* image = addRect(name, parent, pos, size)->gameObject().addComponent<Image>();
    image->color = c;
    return image;
  }

  // With the anchors at opposite corners of the canvas, a size of zero makes the rectangle exactly
  // as large as the canvas. Call it before adding other images, because later siblings are drawn
  // over it.
  Image* fullScreen(Color c) {
    RectTransform* rt = addRect("Full", nullptr, {0, 0}, {0, 0});
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    Image* image = rt->gameObject().addComponent<Image>();
    image->color = c;
    return image;
  }

  // Steps the host once, draws the scene and copies the result into pixels for at() and the
  // helpers built on it. Input pushed beforehand is handled by that step, so one call shows its
  // effect. Each call also moves time on by a frame, which matters to the caret test. It returns
  // void because ASSERT_TRUE can only be used in such a function.
  void render() {
    host.step();
    view.render(host.engine().eventSystem());
    ASSERT_TRUE(view.readPixels(pixels));
  }

  // Needs an earlier render, with x in 0..191 and y in 0..107. Pixels are stored row by row from
  // the top, four bytes each: (96, 54) starts at byte (54 * 192 + 96) * 4 = 41856.
  [[nodiscard]] Rgba at(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
  // True when the three channels average more than 128. White sums to 765 and passes, but pure
  // green sums to 255 and does not, so this suits white images only.
  [[nodiscard]] bool lit(int x, int y) const { return at(x, y).r + at(x, y).g + at(x, y).b > 3 * 128; }

  // Declared before view, so the host is built first and destroyed last.
  test::TestHost host;
  OffscreenView view{kWidth, kHeight};
  Canvas* canvas;
  // Overwritten by each render; a test that needs an earlier frame's result must take it out
  // before rendering again.
  std::vector<uint8_t> pixels;
};

::testing::AssertionResult Near(Rgba got, Rgba want, int tolerance = 3) {
  // Each channel may be off by the tolerance itself, which leaves room for rounding such as 0.5 *
  // 255 = 127.5. Alpha is not compared, so the fourth number in an expected colour has no effect.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r
                                       << ", " << want.g << ", " << want.b << ")";
}

TEST_F(UIDrawTest, SoftwareBackendNeedsNoVideoSubsystem) {
  // Nothing in this process started SDL's video: the backend must still be usable.
  EXPECT_TRUE(view.backend().valid());
  EXPECT_EQ(view.backend().width(), kWidth);
  EXPECT_EQ(view.backend().height(), kHeight);
}

TEST_F(UIDrawTest, ImagesDrawInTreeOrderOverAFullScreenColour) {
  // Added first so that it lies behind everything else.
  fullScreen(Color::red());
  Image* first = addImage("First", nullptr, {0, 0}, {400, 400}, Color::green());
  addImage("Child", &first->transform(), {0, 0}, {200, 200}, Color::blue());  // children after their parent
  addImage("Later", nullptr, {300, 0}, {400, 400}, Color::white());           // later siblings on top
  render();
  // Child covers columns 86..105 and Later 106..145. Column 80 therefore shows First alone, column
  // 96 the child over it, column 110 the overlap with Later, and columns 2 and 150 only the
  // background.
  EXPECT_TRUE(Near(at(2, 2), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(at(80, 54), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(at(96, 54), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(at(110, 54), {255, 255, 255, 255}));  // First's right part, under Later
  EXPECT_TRUE(Near(at(150, 54), {255, 0, 0, 255}));
  // The edges: the 40-pixel square spans columns 76..115 exactly.
  EXPECT_TRUE(Near(at(75, 54), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(at(76, 54), {0, 255, 0, 255}));
  // Row 33 is the last one above the square and row 34 its first, so a shift of one pixel in
  // either direction fails one of these checks.
  EXPECT_TRUE(Near(at(96, 33), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(at(96, 34), {0, 255, 0, 255}));
}

TEST_F(UIDrawTest, AlphaBlendsAndCanvasGroupsMultiplyDown) {
  fullScreen(Color::black());
  // Centred on column 96 - 60 = 36. Its own alpha of 0.5 over black gives 128.
  addImage("Half", nullptr, {-600, 0}, {200, 200}, {1, 1, 1, 0.5f});
  RectTransform* outer = addRect("Outer", nullptr, {0, 0}, {1920, 1080});
  outer->gameObject().addComponent<CanvasGroup>()->alpha = 0.5f;
  RectTransform* inner = addRect("Inner", outer, {0, 0}, {1920, 1080});
  inner->gameObject().addComponent<CanvasGroup>()->alpha = 0.5f;
  // Two nested groups of 0.5 multiply to 0.25, and 0.25 * 255 rounds to 64.
  addImage("Quarter", inner, {0, 0}, {200, 200}, Color::white());
  RectTransform* own = addRect("Own", outer, {0, 0}, {1920, 1080});
  auto* ignoring = own->gameObject().addComponent<CanvasGroup>();
  ignoring->alpha = 1;
  // Cuts off Outer's 0.5, so the image below keeps its full 255; with the flag unset it would come
  // out at about 128.
  ignoring->ignoreParentGroups = true;
  addImage("Full", own, {600, 0}, {200, 200}, Color::white());
  render();
  EXPECT_TRUE(Near(at(36, 54), {128, 128, 128, 255}));
  EXPECT_TRUE(Near(at(96, 54), {64, 64, 64, 255}));
  EXPECT_TRUE(Near(at(156, 54), {255, 255, 255, 255}));
}

TEST_F(UIDrawTest, SpriteIsDrawnUprightAcrossTheRectangle) {
  auto texture = std::make_shared<Texture>();
  // Quadrants: red top left, green top right, blue bottom left, white bottom right.
  texture->width = 8;
  texture->height = 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool right = x >= 4, bottom = y >= 4;
      // Row 0 of the texture is its top. The first expression gives red to all but the top right,
      // and the next line takes it from the bottom left: (0, 0) is red, (7, 0) green, (0, 7) only
      // blue, and (7, 7) has all three and is white.
      uint8_t r = !right || bottom ? 255 : 0, g = right ? 255 : 0, b = bottom ? 255 : 0;
      if (bottom && !right) r = 0;
      texture->pixels.insert(texture->pixels.end(), {r, g, b, 255});
    }
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = texture;
  sprite->width = 8;
  sprite->height = 8;
  Image* image = addImage("Sprite", nullptr, {0, 0}, {400, 400}, Color::white());
  image->sprite = sprite;
  Image* tinted = addImage("Tinted", nullptr, {600, 0}, {400, 400}, {1, 0, 0, 1});
  tinted->sprite = sprite;
  render();
  // Each texel is enlarged to 5 x 5 pixels. The probes lie well inside their quadrants, away from
  // the colour changes at the middle, and the tolerance is wider than for plain fills.
  EXPECT_TRUE(Near(at(81, 39), {255, 0, 0, 255}, 40));
  EXPECT_TRUE(Near(at(110, 39), {0, 255, 0, 255}, 40));
  EXPECT_TRUE(Near(at(81, 68), {0, 0, 255, 255}, 40));
  EXPECT_TRUE(Near(at(110, 68), {255, 255, 255, 255}, 40));
  // The colour modulates the sprite: white texels take the tint, green ones go dark.
  EXPECT_TRUE(Near(at(170, 68), {255, 0, 0, 255}, 40));
  EXPECT_TRUE(Near(at(170, 39), {0, 0, 0, 255}, 40));
  // The second frame is what tests reuse: uploading again per frame would raise the count above
  // one.
  render();
  EXPECT_EQ(view.renderer().uploads(), 1) << "one texture shared by two images, uploaded once over two frames";
}

// One row of the fill table. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct FillCase {
  const char* name;
  Image::FillMethod method;
  // The meaning depends on the method, as the table shows: 0 is left and 1 right for Horizontal, 0
  // is bottom and 1 top for Vertical, and for Radial360 0 is bottom, 1 right and 2 top.
  int origin;
  float amount;
  // Quadrants expected drawn: top left, top right, bottom left, bottom right.
  bool tl, tr, bl, br;
};

// Joins the drawing fixture with gtest's parameters, so each table row gets a fresh scene and
// canvas.
class FilledImageTest : public UIDrawTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FilledImageTest, ShowsTheFilledPart) {
  const FillCase& c = GetParam();
  Image* image = addImage("Fill", nullptr, {0, 0}, {400, 400}, Color::white());
  image->type = Image::Type::Filled;
  image->fillMethod = c.method;
  image->fillOrigin = c.origin;
  image->fillAmount = c.amount;
  render();
  // The box covers columns 76..115 and rows 34..73, so these four points are the centres of its
  // quadrants, ten pixels from the nearest edges. lit() is enough here because the image is white
  // on black.
  EXPECT_EQ(lit(86, 44), c.tl) << "top left";
  EXPECT_EQ(lit(106, 44), c.tr) << "top right";
  EXPECT_EQ(lit(86, 64), c.bl) << "bottom left";
  EXPECT_EQ(lit(106, 64), c.br) << "bottom right";
}

using FM = Image::FillMethod;
// Radial fills run clockwise from their origin. From the bottom, a quarter fills the bottom left
// and a half adds the top left. Three quarters from the right pass through bottom right, bottom
// left and top left, leaving only the top right empty. The lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Fills, FilledImageTest,
    ::testing::Values(FillCase{"HorizontalFromLeft", FM::Horizontal, 0, 0.5f, true, false, true, false},
                      FillCase{"HorizontalFromRight", FM::Horizontal, 1, 0.5f, false, true, false, true},
                      FillCase{"VerticalFromBottom", FM::Vertical, 0, 0.5f, false, false, true, true},
                      FillCase{"VerticalFromTop", FM::Vertical, 1, 0.5f, true, true, false, false},
                      FillCase{"RadialHalfFromBottom", FM::Radial360, 0, 0.5f, true, false, true, false},
                      FillCase{"RadialQuarterFromBottom", FM::Radial360, 0, 0.25f, false, false, true, false},
                      FillCase{"RadialQuarterFromTop", FM::Radial360, 2, 0.25f, false, true, false, false},
                      FillCase{"RadialThreeQuartersFromRight", FM::Radial360, 1, 0.75f, true, false, true, true},
                      FillCase{"Empty", FM::Horizontal, 0, 0.0f, false, false, false, false},
                      FillCase{"Full", FM::Radial360, 0, 1.0f, true, true, true, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A rectangle turned a quarter to the left (a marker pointing up) turns its sprite with it.
TEST_F(UIDrawTest, ARotatedRectangleTurnsItsSprite) {
  auto texture = std::make_shared<Texture>();
  // Quadrants: red top left, green top right, blue bottom left, white bottom right.
  texture->width = 8;
  texture->height = 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool right = x >= 4, bottom = y >= 4;
      // Red is set in the top left and, with green and blue, in the bottom right, where the three
      // make white.
      uint8_t r = (!right && !bottom) || (right && bottom) ? 255 : 0, g = right ? 255 : 0, b = bottom ? 255 : 0;
      texture->pixels.insert(texture->pixels.end(), {r, g, b, 255});
    }
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = texture;
  Image* image = addImage("Turned", nullptr, {0, 0}, {400, 400}, Color::white());
  image->sprite = sprite;
  // A positive angle about z turns to the left. The square's outline lands on itself, so the same
  // four probes work as for an upright sprite: top right goes to top left, bottom right to top
  // right, top left to bottom left and bottom left to bottom right.
  image->transform().setLocalEulerAngles({0, 0, 90});
  render();
  EXPECT_TRUE(Near(at(81, 39), {0, 255, 0, 255}, 40)) << "top right came to the top left";
  EXPECT_TRUE(Near(at(110, 39), {255, 255, 255, 255}, 40));
  EXPECT_TRUE(Near(at(81, 68), {255, 0, 0, 255}, 40));
  EXPECT_TRUE(Near(at(110, 68), {0, 0, 255, 255}, 40));
}

TEST_F(UIDrawTest, RectMaskClipsItsSubtree) {
  RectTransform* panel = addRect("Panel", nullptr, {0, 0}, {400, 400});
  panel->gameObject().addComponent<RectMask>();
  // Unclipped it would cover columns 16..175; the panel leaves only 76..115.
  addImage("Wide", panel, {0, 0}, {1600, 200}, Color::white());
  RectTransform* inner = addRect("Inner", panel, {0, 0}, {400, 400});
  inner->gameObject().addComponent<RectMask>();
  addImage("Tall", inner, {150, 0}, {100, 1000}, Color::green());  // masks nest: both clip
  // No background image is added in this test: whatever nothing draws on reads back as black.
  render();
  EXPECT_TRUE(Near(at(80, 54), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(at(70, 54), {0, 0, 0, 255}));  // outside the mask
  EXPECT_TRUE(Near(at(120, 54), {0, 0, 0, 255}));
  // Tall covers columns 106..115 and unclipped would run over rows 4..103. Row 40 lies inside the
  // masks' rows 34..73 and is green, while row 20 is cut off.
  EXPECT_TRUE(Near(at(111, 40), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(at(111, 20), {0, 0, 0, 255}));
}

TEST_F(UIDrawTest, DisabledCanvasesAndInactiveObjectsAreNotDrawn) {
  fullScreen(Color::black());
  addImage("Shown", nullptr, {-600, 0}, {200, 200}, Color::white());
  addImage("Inactive", nullptr, {0, 0}, {200, 200}, Color::white())->gameObject().setActive(false);
  Image* hiddenGraphic = addImage("DisabledGraphic", nullptr, {600, 0}, {400, 400}, Color::white());
  // Only this one component is switched off, not its object, so the child added next must still be
  // drawn.
  hiddenGraphic->setEnabled(false);
  addImage("ChildOfDisabledGraphic", &hiddenGraphic->transform(), {0, 0}, {100, 100}, Color::green());
  RectTransform* nested = addRect("Nested", nullptr, {0, 300}, {400, 200});
  // Unlike a disabled graphic, a disabled canvas hides everything under it, whether nested as here
  // or a root like Other.
  nested->gameObject().addComponent<Canvas>()->setEnabled(false);
  addImage("InNested", nested, {0, 0}, {400, 200}, Color::white());
  Canvas* other = addCanvas("Other");
  other->setEnabled(false);
  addImage("InDisabledRoot", &other->transform(), {0, -300}, {400, 200}, Color::white());
  render();
  EXPECT_TRUE(Near(at(36, 54), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(at(96, 54), {0, 0, 0, 255}));
  // Column 150 lies inside the disabled graphic's 136..175 but just left of its child's 151..160,
  // so black here shows that the parent itself was not drawn.
  EXPECT_TRUE(Near(at(150, 54), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(at(156, 54), {0, 255, 0, 255}));  // a disabled graphic still shows its children
  // Nested is centred on row 54 - 30 = 24 and Other's image on row 54 + 30 = 84, so each probe
  // would hit white if its canvas were drawn.
  EXPECT_TRUE(Near(at(96, 24), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(at(96, 84), {0, 0, 0, 255}));
}

TEST_F(UIDrawTest, RootCanvasesDrawBySortingOrder) {
  canvas->sortingOrder = 5;
  addImage("Top", nullptr, {0, 0}, {400, 400}, Color::green());
  Canvas* below = addCanvas("Below");  // made later, but sorted under
  below->sortingOrder = 1;
  // Covers columns 56..135, a margin of 20 pixels around Top. Were canvases drawn in order of
  // creation, it would hide Top and the centre would be red.
  addImage("Under", &below->transform(), {0, 0}, {800, 800}, Color::red());
  render();
  EXPECT_TRUE(Near(at(96, 54), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(at(70, 54), {255, 0, 0, 255}));
}

TEST_F(UIDrawTest, ButtonsTintTheirGraphic) {
  Image* normal = addImage("Normal", nullptr, {-400, 0}, {200, 200}, Color::white());
  normal->gameObject().addComponent<Button>();
  Image* disabled = addImage("Disabled", nullptr, {400, 0}, {200, 200}, Color::white());
  // A button that cannot be used gets its own tint, which lowers the alpha as well as the colour,
  // so the expected value depends on the black behind it.
  disabled->gameObject().addComponent<Button>()->interactable = false;
  Image* pressed = addImage("Pressed", nullptr, {0, 0}, {200, 200}, Color::white());
  pressed->gameObject().addComponent<Button>();
  host.step();
  // Pointer positions are in screen pixels, not canvas units. This one is the centre of Pressed;
  // render() then steps the host, which handles the press before drawing.
  Input::PushPointer({PointerEvent::Type::Down, 0, {96, 54}});
  render();
  EXPECT_TRUE(Near(at(56, 54), {255, 255, 255, 255}));
  // The pressed tint multiplies white by 0.78, and 0.78 * 255 rounds to 199.
  EXPECT_TRUE(Near(at(96, 54), {199, 199, 199, 255}));
  EXPECT_TRUE(Near(at(136, 54), {99, 99, 99, 255}));  // 0.78 at half alpha over black
}

// A 12x12 nine-slice sprite, one texture pixel to one screen pixel: its corners are red, its
// edges green and its middle white; the outer two pixels all round lie past the rectangle.
std::shared_ptr<Sprite> SlicedFixture() {
  auto texture = std::make_shared<Texture>();
  texture->width = 12;
  texture->height = 12;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      // The side bands are four texels wide, the same as the border set below, so each of the nine
      // slices has a single colour.
      bool sideX = x < 4 || x >= 8, sideY = y < 4 || y >= 8;
      uint8_t r = sideX && sideY ? 255 : !sideX && !sideY ? 255 : 0;
      uint8_t g = sideX && sideY ? 0 : 255;
      uint8_t b = !sideX && !sideY ? 255 : 0;
      texture->pixels.insert(texture->pixels.end(), {r, g, b, 255});
    }
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = texture;
  sprite->width = 12;
  sprite->height = 12;
  // Twelve texture pixels at 0.1 pixels a unit make 120 units, which is twelve pixels on this
  // screen.
  sprite->pixelsPerUnit = 0.1f;  // the test screen's ten units a pixel
  sprite->border = {4, 4, 4, 4};
  // Half of each four-pixel border thus falls outside the rectangle and half inside.
  sprite->outset = {2, 2, 2, 2};
  return sprite;
}

TEST_F(UIDrawTest, ASlicedImageKeepsItsCornersAndReachesPastItsRectangle) {
  Image* box = addImage("Box", nullptr, {0, 0}, {400, 400}, Color::white());  // columns 76..115
  box->sprite = SlicedFixture();
  box->type = Image::Type::Sliced;
  // The rectangle is only columns 155..156, and the outset widens it to 153..158. Two four-pixel
  // corners do not fit into those six pixels, so each gets three, and no green or white is left
  // between them.
  Image* tiny = addImage("Tiny", nullptr, {600, 0}, {20, 20}, Color::white());  // smaller than two corners
  tiny->sprite = box->sprite;
  tiny->type = Image::Type::Sliced;
  render();
  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};
  struct Probe {
    int x, y;
    Rgba want;
  };
  // With the outset the large box reaches over columns 74..117 and rows 32..75. Across, the
  // corners take 74..77 and 114..117 and the stretched part 78..113; down, they take 32..35 and
  // 72..75. The probes sit on both sides of these limits.
  const Probe probes[] = {
      {74, 32, red},   {77, 35, red},    {78, 35, green},  {96, 32, green},  {74, 54, green}, {96, 54, white},
      {113, 71, white}, {114, 72, red},  {117, 75, red},   {117, 54, green}, {73, 54, black}, {118, 54, black},
      {96, 31, black},  {96, 76, black},
      // The tiny box: its corners share the eight pixels it covers with the outset, nothing else.
      {153, 51, red},   {155, 53, red},  {156, 54, red},   {158, 56, red},   {152, 54, black}, {159, 54, black},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(at(p.x, p.y), p.want)) << "at " << p.x << ", " << p.y;
}

TEST_F(UIDrawTest, AnImageWithAPlainSpriteIgnoresTheSlicedType) {
  auto plain = SlicedFixture();
  plain->border = {0, 0, 0, 0};
  plain->outset = {0, 0, 0, 0};
  Image* box = addImage("Box", nullptr, {0, 0}, {400, 400}, Color::white());
  box->sprite = plain;
  box->type = Image::Type::Sliced;
  render();
  EXPECT_TRUE(Near(at(74, 54), {0, 0, 0, 255})) << "no outset without slicing";
  EXPECT_TRUE(Near(at(77, 36), {255, 0, 0, 255})) << "the whole picture stretched: its corner a third of the box";
  // Stretched from 12 to 40 pixels, the red corner is 4 * 40 / 12, about 13 pixels wide, and
  // reaches column 88. Had it kept its size, column 86 would not be red.
  EXPECT_TRUE(Near(at(86, 36), {255, 0, 0, 255}));
}

TEST_F(UIDrawTest, AHeldButtonIsDrawnDarkerAndSmallerWithWhatIsOnIt) {
  fullScreen(Color::black());
  Image* button = addImage("Button", nullptr, {-400, 0}, {400, 400}, Color::white());  // columns 36..75
  button->gameObject().addComponent<Button>();
  addImage("Edge", &button->transform(), {150, 0}, {100, 100}, Color::green());  // columns 66..75
  // Records the look at rest first, so that the changes below can only come from the press.
  render();
  EXPECT_TRUE(Near(at(36, 54), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(at(75, 54), {0, 255, 0, 255}));
  Input::PushPointer({PointerEvent::Type::Down, 0, {56, 54}});
  render();
  // The press scales the button to 0.95 about its centre: 40 pixels become 38, covering columns
  // 37..74. Columns 36 and 75 thus fall back to the background, and Edge now ends at column 74.
  EXPECT_TRUE(Near(at(56, 54), {199, 199, 199, 255})) << "the pressed tint";
  EXPECT_TRUE(Near(at(36, 54), {0, 0, 0, 255})) << "the left edge drawn in by 5%";
  EXPECT_TRUE(Near(at(75, 54), {0, 0, 0, 255})) << "the child moved in with it";
  // Still full green: the scale reaches the child, but the pressed tint stays on the button's own
  // graphic.
  EXPECT_TRUE(Near(at(74, 54), {0, 255, 0, 255}));
  Input::PushPointer({PointerEvent::Type::Up, 0, {56, 54}});
  render();
  EXPECT_TRUE(Near(at(36, 54), {255, 255, 255, 255})) << "full size again once let go";
}

TEST_F(UIDrawTest, TheMouseRestingOnAButtonLightensIt) {
  // Grey rather than white, since white has no room to get lighter. Hovering raises 128 to 143,
  // about 12%.
  Image* button = addImage("Button", nullptr, {0, 0}, {400, 400}, {0.5f, 0.5f, 0.5f, 1});
  auto* pressable = button->gameObject().addComponent<Button>();
  addImage("Other", nullptr, {-600, 0}, {200, 200}, {0.5f, 0.5f, 0.5f, 1});
  render();
  EXPECT_TRUE(Near(at(96, 54), {128, 128, 128, 255}));
  Input::PushPointer({PointerEvent::Type::Move, 0, {96, 54}});  // no button held
  render();
  EXPECT_TRUE(pressable->isHovered());
  // The event system reports the Button component itself, not the image under the mouse.
  EXPECT_EQ(host.engine().eventSystem().hovered(), pressable);
  EXPECT_TRUE(Near(at(96, 54), {143, 143, 143, 255}));
  EXPECT_TRUE(Near(at(36, 54), {128, 128, 128, 255})) << "only the one under the mouse";
  Input::PushPointer({PointerEvent::Type::Move, 0, {36, 54}});  // onto an image that takes no presses
  render();
  EXPECT_FALSE(pressable->isHovered());
  // Other has no button, so moving onto it clears the hover instead of passing it on.
  EXPECT_EQ(host.engine().eventSystem().hovered(), nullptr);
  EXPECT_TRUE(Near(at(96, 54), {128, 128, 128, 255}));
  // A finger never hovers: it only moves while down.
  Input::PushPointer({PointerEvent::Type::Move, 1, {96, 54}});
  render();
  EXPECT_FALSE(pressable->isHovered());
}

TEST_F(UIDrawTest, AButtonLargerThanItsIconTintsTheIcon) {
  // A finger-sized press area (transparent) around a smaller picture, which the button targets.
  Image* area = addImage("Area", nullptr, {0, 0}, {400, 400}, {1, 1, 1, 0});
  Image* icon = addImage("Icon", &area->transform(), {0, 0}, {200, 200}, Color::white());
  // Takes the picture out of hit testing, so a press on it goes to the area around it.
  icon->raycastTarget = false;
  auto* button = area->gameObject().addComponent<Button>();
  // Sends the tint to the icon. On the area, whose alpha is 0, a tint would not be seen.
  button->targetGraphic = icon;
  host.step();
  // The area covers columns 76..115 and rows 34..73, the icon only 86..105 and 44..63, so this
  // point meets the area alone.
  Input::PushPointer({PointerEvent::Type::Down, 0, {80, 40}});  // on the area, off the icon
  render();
  EXPECT_TRUE(button->isPressed());
  EXPECT_TRUE(Near(at(96, 54), {199, 199, 199, 255})) << "the icon shows the press";
}

// Adds labels and pixel counting to the drawing fixture. The expected positions leave a few pixels
// of slack because the glyph shapes come from the font.
class TextDrawTest : public UIDrawTest {
 protected:
  Text* addText(const std::string& s, Vector2 pos, Vector2 size, TextAnchor align) {
    Text* text = addRect("Label", nullptr, pos, size)->gameObject().addComponent<Text>();
    text->text = s;
    // In canvas units, so letters are about 30 screen pixels high.
    text->fontSize = 300;
    text->alignment = align;
    return text;
  }
  // Counts lit pixels with x1 and y1 excluded. The brightest channel decides, so pure red or green
  // text counts here, which lit() would reject.
  [[nodiscard]] int litIn(int x0, int x1, int y0, int y1) const {
    int n = 0;
    for (int x = x0; x < x1; ++x) {
      for (int y = y0; y < y1; ++y) n += std::max({at(x, y).r, at(x, y).g, at(x, y).b}) > 100 ? 1 : 0;
    }
    return n;
  }
  // The first and last lit columns between rows y0 and y1; {-1, -1} when nothing is lit.
  [[nodiscard]] std::pair<int, int> litColumns(int y0, int y1, int threshold = 100) const {
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; ++x) {
      for (int y = y0; y < y1; ++y) {
        Rgba p = at(x, y);
        if (std::max({p.r, p.g, p.b}) > threshold) {
          if (first < 0) first = x;
          last = x;
          // One lit pixel settles the column. As x only grows, the last column to get here is the
          // rightmost one.
          break;
        }
      }
    }
    return {first, last};
  }
};

TEST_F(TextDrawTest, LabelsAreDrawnInsideTheirRectangleByAlignment) {
  ASSERT_TRUE(view.text().hasFont()) << "DejaVu Sans (fonts-dejavu-core) is needed for text tests";
  // Three 80-pixel-wide boxes on three bands of the screen.
  addText("Hi", {0, 350}, {800, 300}, TextAnchor::MiddleLeft);
  addText("Hi", {0, 0}, {800, 300}, TextAnchor::MiddleCenter);
  addText("Hi", {0, -350}, {800, 300}, TextAnchor::MiddleRight);
  render();
  // The labels' boxes cover rows 4..33, 39..68 and 74..103. Each scan stays within one band, so
  // the labels cannot affect each other's result.
  auto [l0, l1] = litColumns(5, 33);
  auto [c0, c1] = litColumns(40, 68);
  auto [r0, r1] = litColumns(75, 103);
  // litColumns gives -1 when nothing is lit; stopping here keeps the position checks from
  // comparing such values.
  ASSERT_GE(l0, 0);
  ASSERT_GE(c0, 0);
  ASSERT_GE(r0, 0);
  EXPECT_NEAR(l0, 56, 4);    // the box runs from column 56 to 135
  EXPECT_NEAR(r1, 135, 4);
  EXPECT_NEAR((c0 + c1) / 2.0, 96, 3);
  EXPECT_NEAR(l1 - l0, c1 - c0, 1) << "the same text is as wide whatever its alignment";
}

TEST_F(TextDrawTest, RichTextColoursPartsAndWrapsLongLines) {
  ASSERT_TRUE(view.text().hasFont());
  addText("<color=#ff0000>R</color><color=#00ff00>G</color>", {0, 0}, {1000, 400}, TextAnchor::MiddleCenter);
  Text* wrapped = addText("aaa aaa aaa aaa", {0, 0}, {600, 1000}, TextAnchor::UpperLeft);
  // Hidden for the first frame, since it would overlap the coloured letters in the middle of the
  // screen.
  wrapped->gameObject().setActive(false);
  render();
  auto [x0, x1] = litColumns(40, 68, 60);
  ASSERT_GE(x0, 0);
  int reds = 0, greens = 0;
  for (int x = x0; x <= x1; ++x) {
    for (int y = 30; y < 78; ++y) {
      Rgba p = at(x, y);
      // Only clearly red pixels count, which skips blended edges. The text is centred and the two
      // letters are about equally wide, so they meet near column 96.
      if (p.r > 150 && p.g < 60) {
        ++reds;
        EXPECT_LT(x, 96) << "red is the first letter";
      }
      if (p.g > 150 && p.r < 60) {
        ++greens;
        EXPECT_GT(x, 96) << "green is the second";
      }
    }
  }
  EXPECT_GT(reds, 20);
  EXPECT_GT(greens, 20);

  // The same words wrapped into a 60-pixel column take several lines, none past its right edge.
  wrapped->gameObject().setActive(true);
  // The first child is the coloured label, which was added first. It is switched off so that only
  // the wrapped text is measured.
  canvas->transform().children()[0]->gameObject().setActive(false);
  render();
  auto [w0, w1] = litColumns(0, kHeight);
  // The 600-unit box covers columns 66..125.
  EXPECT_GE(w0, 66);
  EXPECT_LE(w1, 126);
  int litRows = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 66; x < 126; ++x) {
      if (at(x, y).r > 100) {
        ++litRows;
        break;
      }
    }
  }
  // A single line of 30-pixel text could not light more than 40 rows, so the text must have
  // wrapped.
  EXPECT_GT(litRows, 40) << "several lines of 30-pixel text";
}

TEST_F(TextDrawTest, TheSameLabelIsRasterisedOnce) {
  ASSERT_TRUE(view.text().hasFont());
  Text* a = addText("Score", {0, 300}, {800, 300}, TextAnchor::MiddleCenter);
  // Differs from the first label only in position, which must not lead to a texture of its own.
  addText("Score", {0, -300}, {800, 300}, TextAnchor::MiddleCenter);
  render();
  render();
  EXPECT_EQ(view.text().builds(), 1) << "two labels alike over two frames share one texture";
  auto* group = canvas->gameObject().addComponent<CanvasGroup>();
  group->alpha = 0.5f;  // a fade is drawn with the texture made before
  render();
  EXPECT_EQ(view.text().builds(), 1);
  // From here each step changes one property of one label, and each adds exactly one build: text,
  // colour and size are all part of what the cached texture depends on, unlike the group's alpha
  // above.
  a->text = "Score!";
  render();
  EXPECT_EQ(view.text().builds(), 2);
  a->color = Color::red();
  render();
  EXPECT_EQ(view.text().builds(), 3);
  a->fontSize = 200;
  render();
  EXPECT_EQ(view.text().builds(), 4);
}

TEST_F(TextDrawTest, TextTooBigForItsBoxShrinksToTheFloorThenIsCutShort) {
  ASSERT_TRUE(view.text().hasFont());
  struct Case {
    const char* text;
    // The smallest allowed part of the asked font size: 0.6 lets 30-pixel text go down to 18
    // pixels. Text still too wide at that size is cut, while the 0.3 of the second case lets it
    // fit whole.
    float floor;
    bool shrinks, cut;
  };
  // A box of 60 x 40 pixels for 30-pixel text: a short word fits, a longer one shrinks, a long
  // name is cut; CJK names, emoji-bearing and tagged ones end inside the box as well.
  const Case cases[] = {
      {"Hi", 0.6f, false, false},
      {"Hello you", 0.3f, true, false},
      {"ABCDEFGHIJKLMNOP", 0.6f, true, true},
      {"\u5927\u767d\u9ca8\u9c7c\u738b\u8005\u5927\u767d\u9ca8\u9c7c\u738b\u8005", 0.6f, true, true},
      {"Shark \U0001F988\U0001F988 Attack", 0.6f, true, true},
      {"<color=#ff0000>Apocalypse</color> Nowhere", 0.6f, true, true},
  };
  for (const Case& c : cases) {
    Text* label = addText(c.text, {0, 0}, {600, 400}, TextAnchor::MiddleCenter);
    // With wrapping on, long text could take more lines instead of having to shrink or be cut.
    label->wrap = false;
    label->minFitScale = c.floor;
    render();
    UIRenderer::TextLayout laid = view.ui().layoutText(*label);
    ASSERT_NE(laid.image, nullptr) << c.text;
    EXPECT_LE(laid.image->width, laid.box.width) << c.text;
    EXPECT_LE(laid.image->height, laid.box.height) << c.text;
    // The canvas draws 0.1 pixels a unit, so an image scale of 0.06 means the text shrank to 0.6
    // of its size.
    const float shrunk = laid.image->scale / 0.1f;  // against the canvas's own scale
    EXPECT_EQ(shrunk < 0.999f, c.shrinks) << c.text;
    EXPECT_GE(shrunk, c.floor - 1e-3f) << c.text;
    EXPECT_EQ(laid.image->cut, c.cut) << c.text;
    // Leaves the next case's label alone on the canvas.
    label->gameObject().setActive(false);
  }

  // Wrapped text shrinks until its lines fit the box's height; without fitting it runs over.
  Text* wrapped = addText("aaa aaa aaa aaa aaa", {0, 0}, {600, 500}, TextAnchor::UpperLeft);
  // This label never sets minFitScale, so this part relies on the default allowing it to shrink.
  render();
  UIRenderer::TextLayout laid = view.ui().layoutText(*wrapped);
  ASSERT_NE(laid.image, nullptr);
  EXPECT_LE(laid.image->height, laid.box.height);
  // Zero turns fitting off altogether rather than allowing any amount of shrinking. layoutText
  // works from the label as it is now, so no render is needed in between.
  wrapped->minFitScale = 0;
  laid = view.ui().layoutText(*wrapped);
  EXPECT_GT(laid.image->height, laid.box.height);
}

TEST_F(TextDrawTest, WithoutAFontNoTextIsDrawnAndTheLogSaysWhy) {
  // Must exist before the view below, because the message is logged while that view is being
  // built.
  LogCapture log;
  OffscreenView bare(kWidth, kHeight, FontFiles{});
  EXPECT_EQ(log.count("DejaVu Sans not found"), 1);
  addText("Hi", {0, 0}, {800, 300}, TextAnchor::MiddleCenter);
  // render() would draw with the fixture's own view, so its steps are repeated here with the bare
  // one. Reading into the same pixels lets litColumns work on the result.
  host.step();
  bare.render(host.engine().eventSystem());
  ASSERT_TRUE(bare.readPixels(pixels));
  EXPECT_EQ(litColumns(0, kHeight).first, -1);
}

TEST_F(TextDrawTest, AFocusedInputFieldShowsABlinkingCaret) {
  ASSERT_TRUE(view.text().hasFont());
  RectTransform* box = addRect("Field", nullptr, {0, 0}, {800, 200});
  // A black field keeps the background unlit, so only letters and the caret are counted.
  box->gameObject().addComponent<Image>()->color = Color::black();
  auto* field = box->gameObject().addComponent<InputField>();
  RectTransform* labelRect = addRect("Text", box, {0, 0}, {0, 0});
  labelRect->anchorMin = {0, 0};
  labelRect->anchorMax = {1, 1};
  Text* label = labelRect->gameObject().addComponent<Text>();
  label->fontSize = 100;
  label->alignment = TextAnchor::MiddleLeft;
  field->textComponent = label;
  host.step();
  render();
  // The field covers rows 44..63, which are the rows scanned throughout this test.
  EXPECT_EQ(litColumns(44, 64).first, -1) << "no caret before the field has focus";

  field->ActivateInputField();
  field->InsertText("ab");
  // The step counts choose the moment in the blink, and each render() adds a step of its own.
  // Adding or removing a frame anywhere above shifts what the later checks see.
  host.step(20);  // 0.37 s after the start: the caret is on
  render();
  auto [on0, on1] = litColumns(44, 64);
  EXPECT_GT(on1, 60) << "the caret sits after the text";
  EXPECT_LT(on1, 100);
  host.step(15);  // 0.62 s: off
  render();
  auto [off0, off1] = litColumns(44, 64);
  // With the caret off, the rightmost lit column is the end of the "b", so it must lie to the left
  // of the caret.
  EXPECT_LT(off1, on1) << "the caret blinks off";
  // Taken while the caret is off: the few columns where the text starts, as a baseline for the
  // caret that is about to appear there.
  int litAtStartWithoutCaret = litIn(55, 58, 44, 64);
  field->MoveCaretToStart();
  host.step(30);  // 1.12 s: on again, now before the text
  render();
  EXPECT_GT(litIn(55, 58, 44, 64), litAtStartWithoutCaret + 5) << "a full-height caret before the first letter";
}

TEST_F(UIDrawTest, TheSelectionHasARingWhileKeysAreInUseAndNoneAfterAPointer) {
  fullScreen(Color::black());
  Image* face = addImage("Button", nullptr, {0, 0}, {400, 400}, {0.5f, 0.5f, 0.5f, 1});
  auto* button = face->gameObject().addComponent<Button>();
  // Makes this the button that the first Tab selects.
  button->defaultSelected = true;
  EventSystem& events = host.engine().eventSystem();
  // The button spans columns 76..115; the ring stands a gap of three pixels off it, three thick.
  auto ringShown = [this] {
    // The gap takes columns 73..75 and the ring 70..72; on the right the ring is at 119..121, and
    // above at rows 28..30. The probes hit the middle of each side. The limit on blue tells the
    // ring's colour from white or grey.
    const Rgba left = at(71, 54), right = at(120, 54), above = at(96, 29);
    return left.r > 200 && left.b < 150 && right.r > 200 && above.r > 200;
  };
  render();
  EXPECT_FALSE(ringShown()) << "nothing selected yet";
  // The key is pressed in one frame and let go in the next. The selection is made by the press, so
  // it can be checked before the release is handled.
  Input::PushKey(KeyCode::Tab, true);
  render();
  Input::PushKey(KeyCode::Tab, false);
  ASSERT_EQ(events.selected(), button);
  render();
  EXPECT_TRUE(ringShown());
  EXPECT_TRUE(Near(at(74, 54), {0, 0, 0, 255}, 60)) << "a dark gap between the ring and the button";
  EXPECT_TRUE(Near(at(96, 54), {143, 143, 143, 255})) << "the selected button takes the hovered look";

  // Both events are handled in the same step: a whole click that keeps the selection but hides the
  // ring.
  Input::PushPointer({PointerEvent::Type::Down, 0, {96, 54}});
  Input::PushPointer({PointerEvent::Type::Up, 0, {96, 54}});
  render();
  EXPECT_EQ(events.selected(), button);
  EXPECT_FALSE(ringShown()) << "a pointer player sees no ring";
  // Needed before the last check, since a button under the mouse would have the lighter hovered
  // look whether selected or not.
  Input::PushPointer({PointerEvent::Type::Move, 0, {20, 20}});  // the mouse leaves it
  render();
  EXPECT_TRUE(Near(at(96, 54), {128, 128, 128, 255})) << "selected without the ring: its normal look";
}

}  // namespace
