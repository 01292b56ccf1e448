// Software renders of a small sea: meshes through the camera, animation states, effects.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/FrameDrawer.h"
#include "engine/render/OffscreenView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/TestHost.h"

namespace {

using namespace engine;

// Places named meshes before a camera, draws whole frames in software and judges them by counting
// the pixels that differ between two frames or by the colour under a projected world point. add()
// builds the objects, render() draws the scene as it stands and refills the shared buffer, and
// at() and atWorld() read from it. render() does not advance time: a test steps the host itself,
// before its first picture and whenever an animation or effect has to move on.
constexpr int kWidth = 1280, kHeight = 720;

class WorldRenderTest : public ::testing::Test {
 protected:
  // The camera stands 16 units in front of the origin and looks along +z, so the world origin
  // falls on the middle of the screen, pixel (640, 360), and a larger z is further away.
  WorldRenderTest() {
    Screen::SetSize(kWidth, kHeight);
    GameObject* cam = host.scene().createGameObject("Main Camera");
    cam->transform().setPosition({0, 0, -16});
    cam->addComponent<Camera>()->isMain = true;
  }

  // The mesh name also names the object. A yaw of 90 makes a swimmer face right and -90 left. With
  // a parent, the position is local and yaw is ignored, so the child simply takes on its parent's
  // turn.
  MeshRenderer* add(const std::string& mesh, Vector3 pos, float yaw = 90, Transform* parent = nullptr,
                    Color color = Color::white()) {
    GameObject* go = host.scene().createGameObject(mesh, parent);
    if (parent) {
      go->transform().setLocalPosition(pos);
    } else {
      go->transform().setPosition(pos);
      go->transform().setEulerAngles({0, yaw, 0});
    }
    auto* r = go->addComponent<MeshRenderer>();
    r->mesh = mesh;
    // Each mesh gets a material of its own, so dissolving or tinting one leaves the others as they
    // were.
    auto m = std::make_shared<Material>();
    m->setColor(color);
    r->setMaterial(m);
    return r;
  }

  void render() {
    frame.DrawFrame(host.scene(), host.engine().eventSystem());
    ASSERT_TRUE(view.readPixels(pixels));
  }

  // Same layout as the buffer: the centre pixel starts at byte (360 * 1280 + 640) * 4 = 1845760.
  // Alpha is dropped so that two colours can be compared with ==.
  [[nodiscard]] std::array<int, 3> at(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // The pixel under a world point on the play plane.
  [[nodiscard]] std::array<int, 3> atWorld(Vector3 p) {
    float x = 0, y = 0;
    // Worked out anew from the scene's camera and the same size as the view, so it gives the pixel
    // where the renderer puts that point. The point has to lie on the screen.
    WorldProjection v = WorldProjection::Of(*host.scene().findObjectOfType<Camera>(), kWidth, kHeight);
    EXPECT_TRUE(v.project(p, x, y));
    return at(static_cast<int>(x), static_cast<int>(y));
  }
  // Counts pixels whose red, green and blue differences add up to more than 24: eight off in each
  // channel is still the same, nine is not. Both buffers must be of equal size.
  [[nodiscard]] static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
      if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24) ++n;
    }
    return n;
  }

  test::TestHost host;
  OffscreenView view{kWidth, kHeight};
  // Draws through the view's renderer and text cache, so it has to be declared after the view and
  // be destroyed before it.
  FrameDrawer frame{view.renderer(), view.text()};
  std::vector<uint8_t> pixels;
};

TEST_F(WorldRenderTest, EveryCatalogueNameMakesAWellFormedMesh) {
  ASSERT_EQ(Meshes::Names().size(), 30u);
  for (const std::string& name : Meshes::Names()) {
    const Mesh* m = Meshes::Find(name);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_FALSE(m->pieces.empty()) << name;
    for (const MeshPiece& p : m->pieces) {
      // Each piece owns a stretch of the shared index list, and its indices count from the piece's
      // own first vertex. That is why they are checked against the piece's vertex count and not
      // the whole mesh's.
      for (int i = p.firstIndex; i < p.firstIndex + p.indexCount; ++i) {
        int v = m->indices[static_cast<size_t>(i)];
        ASSERT_TRUE(v >= 0 && v < p.vertexCount) << name << " index " << i;
      }
    }
    EXPECT_EQ(Meshes::Find(name), m) << "made once and kept";
  }
  EXPECT_EQ(Meshes::Find("shark.skin3"), nullptr);
  EXPECT_EQ(Meshes::Find("fish9"), nullptr);
}

TEST_F(WorldRenderTest, SharkCoversItsPlaceAndDissolvesAway) {
  MeshRenderer* shark = add("shark.skin0", {0, 0, 0});
  // Hidden for the first picture, which then shows the empty sea that the later frames are
  // compared with. The clock is not stepped after that, so the differences come from the shark
  // alone.
  shark->gameObject().setActive(false);
  host.step();
  render();
  std::vector<uint8_t> sea = pixels;
  EXPECT_GT(at(640, 100)[2], at(640, 700)[2]) << "the sea is lighter towards the surface";

  shark->gameObject().setActive(true);
  render();
  std::vector<uint8_t> whole = pixels;
  int covered = differing(sea, whole);
  EXPECT_GT(covered, 2500) << "a 3-unit shark at 16 units covers thousands of pixels";
  size_t centre = (360 * kWidth + 640) * 4;  // the shark's origin is at the middle of the screen
  EXPECT_NE(atWorld({0, 0, 0}), (std::array<int, 3>{sea[centre], sea[centre + 1], sea[centre + 2]}));

  shark->material().SetFloat("_DissolveValue", 0.5f);
  render();
  // Counted against the empty sea, this is what is left of the shark. Between a tenth and nine
  // tenths of its area must remain, so both an ignored value and a full dissolve fail.
  int half = differing(sea, pixels);
  EXPECT_LT(half, covered * 9 / 10);
  EXPECT_GT(half, covered / 10);
  EXPECT_GT(differing(whole, pixels), covered / 10) << "half dissolved is not the whole shark";

  shark->material().SetFloat("_DissolveValue", 1.0f);
  render();
  EXPECT_LT(differing(sea, pixels), 20);
}

TEST_F(WorldRenderTest, SharkSwimmingLeftIsTheMirrorOfOneSwimmingRight) {
  MeshRenderer* shark = add("shark.gulpling", {0, 0, 0}, 90);
  host.step();
  render();
  std::vector<uint8_t> right = pixels;
  shark->transform().setEulerAngles({0, -90, 0});
  render();
  // The camera looks straight at the shark's origin, so mirroring about the middle column is exact
  // up to a pixel of rasterising.
  int mismatched = 0, covered = 0;
  // The box is symmetrical about the middle: column 500 mirrors to 1280 - 1 - 500 = 779, so both
  // halves of each comparison stay inside it.
  for (int y = 250; y < 470; ++y) {
    for (int x = 500; x < 780; ++x) {
      size_t a = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
      size_t b = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(kWidth - 1 - x)) * 4;
      int d = std::abs(right[a] - pixels[b]) + std::abs(right[a + 1] - pixels[b + 1]) + std::abs(right[a + 2] - pixels[b + 2]);
      if (d > 60) ++mismatched;
      // The sea's colour changes from row to row, so each pixel is compared with column 5 of its
      // own row, far from the shark.
      if (right[a + 2] != right[(static_cast<size_t>(y) * kWidth + 5) * 4 + 2]) ++covered;
    }
  }
  EXPECT_GT(covered, 4000);
  EXPECT_LT(mismatched, covered / 20) << "mirrored, not rolled upside down";
}

TEST_F(WorldRenderTest, PoisonTintShowsRed) {
  // The material's colour multiplies the fish's own, leaving red whole and cutting green and blue
  // to 15 percent.
  add("fish3", {0, 0, 0}, 90, nullptr, Color(1, 0.15f, 0.15f));
  host.step();
  render();
  auto c = atWorld({0, 0, 0});
  EXPECT_GT(c[0], 120);
  EXPECT_GT(c[0], c[1] * 2);
  EXPECT_GT(c[0], c[2] * 2);
}

TEST_F(WorldRenderTest, AnimatorStatesMoveTheMesh) {
  MeshRenderer* shark = add("shark.skin2", {0, 0, 0});
  auto* animator = shark->gameObject().addComponent<Animator>();
  host.step();
  render();
  std::vector<uint8_t> idle = pixels;
  // The accessory is a child: it follows the body's motion.
  add("fashion1", {0, 0.6f, 0.8f}, 0, &shark->transform());

  struct Case {
    const char* state;
    double seconds;
  };
  for (Case c : {Case{"attack", 0.2}, Case{"die", 1.0}, Case{"poision", 0.3}, Case{"Dance", 0.4}}) {
    // The new state needs time to play before it shows, so the host runs for the given seconds
    // before the picture is taken.
    animator->Play(c.state);
    host.stepSeconds(c.seconds);
    render();
    EXPECT_GT(differing(idle, pixels), 800) << c.state;
  }
}

TEST_F(WorldRenderTest, WorldSpaceCanvasIsDrawnOverTheSea) {
  GameObject* go = host.scene().createGameObject("Label");
  auto* rt = go->addComponent<RectTransform>();
  auto* canvas = go->addComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  rt->sizeDelta = {200, 100};
  go->transform().setPosition({3, 2, 0});
  go->transform().setLocalScale({0.01f, 0.01f, 0.01f});  // 2 x 1 world units
  go->addComponent<Image>()->color = Color(1, 1, 0);
  // One unit further from the camera than the label, so any of the fish showing through at the
  // label's centre would spoil the pure yellow.
  add("fish0", {3, 2, 1});  // behind the label
  host.step();
  render();
  auto c = atWorld({3, 2, 0});
  EXPECT_GT(c[0], 240);
  EXPECT_GT(c[1], 240);
  EXPECT_LT(c[2], 20);
  // The label's top edge is at 2 + 0.5 = 2.5, so this point is above it. Yellow has no blue, so
  // blue here means the sea.
  EXPECT_GT(atWorld({3, 3.2f, 0})[2], 40) << "only its rectangle";
}

TEST_F(WorldRenderTest, BloodBurstFadesAway) {
  add("blood", {0, 0, 0}, 0);
  host.step();
  render();
  std::vector<uint8_t> start = pixels;
  auto c = atWorld({0, 0, 0});
  EXPECT_GT(c[0], c[2]) << "red at the start";
  // The effect runs on the host's clock; drawing again without stepping would give the same burst.
  host.stepSeconds(1.2);
  render();
  std::vector<uint8_t> later = pixels;
  EXPECT_GT(differing(start, later), 100);
  auto d = atWorld({0, 0, 0});
  EXPECT_LT(d[0], d[2]) << "gone after a second";
}

// A whole scene, written as a PNG when SHARK_WORLD_PNG names a file (to look at it).
TEST_F(WorldRenderTest, FullSceneDrawsEveryKind) {
  add("seafloor", {0, -7, 2}, 0);
  add("water", {0, 8.5f, 3}, 0);
  for (int i = 0; i < 4; ++i) add("lightray", {-12.0f + 8 * static_cast<float>(i), 8.5f, 4}, 0)->transform().setEulerAngles({0, 0, 8});
  add("rock", {-15, -2, 1}, 0);
  add("rock", {15.5f, -3, 1}, 0)->transform().setLocalScale({1, 1.1f, 1});
  for (int i = 0; i < 7; ++i) add("weed", {-11.0f + 3.7f * static_cast<float>(i), -7.1f, 1.5f}, 0);
  for (int i = 0; i < 9; ++i) {
    MeshRenderer* f = add("fish" + std::to_string(i), {-12.0f + 3 * static_cast<float>(i), 5.2f - static_cast<float>(i % 2), 0.5f},
                          i % 3 == 0 ? -90.0f : 90.0f);
    if (i < 3) add("star" + std::to_string(i), {0, 0, 0}, 0, &f->transform());
  }
  MeshRenderer* player = add("shark.gulpling", {-6, 0.5f, 0});
  player->gameObject().addComponent<Animator>();
  add("fashion0", {0, 0.55f, 0.75f}, 0, &player->transform());
  add("shark.skin0", {1, -3.2f, 0}, -90)->gameObject().addComponent<Animator>()->Play("attack");
  // The inner call runs first and makes the shark, whose transform then becomes the accessory's
  // parent.
  add("fashion2", {0, 0.12f, 1.0f}, 0, &add("shark.skin1", {8, 1, 0}, -90)->transform());
  MeshRenderer* poisoned = add("shark.skin2", {-10, -3.5f, 0}, 90, nullptr, Color(1, 0.2f, 0.2f));
  poisoned->gameObject().addComponent<Animator>()->Play("poision");
  add("fashion6", {0, 0.2f, 0.4f}, 0, &poisoned->transform());
  add("shark.skin0", {11, -4.5f, 0}, 90)->material().SetFloat("_DissolveValue", 0.45f);
  for (int i = 0; i < 7; ++i) add("fashion" + std::to_string(i), {-12.0f + 3.5f * static_cast<float>(i), -6, -1}, 90);
  add("fish8", {4, -1.5f, 0.2f}, -90);
  add("blood", {2.5f, -2.6f, -0.2f}, 0);
  for (int i = 0; i < 12; ++i) {
    // The remainder scatters the heights between -5 and 5 in a fixed pattern, starting -5, 2, -2,
    // 5, so the scene is the same on each run.
    add("bubble", {-13.0f + 2.3f * static_cast<float>(i), -5.0f + static_cast<float>((i * 7) % 11), -0.5f}, 0);
  }
  host.stepSeconds(0.25);
  render();
  // The calls above add 56 meshes, so only a few may be missing from the drawn count.
  EXPECT_GT(frame.world().lastDrawn(), 50);
  if (const char* file = std::getenv("SHARK_WORLD_PNG")) {
    EXPECT_TRUE(SavePng(file, pixels, kWidth, kHeight));
  }
  auto floor = atWorld({0, -8.5f, 2});
  EXPECT_GT(floor[0], floor[2]) << "sand, not water";
}

}  // namespace
