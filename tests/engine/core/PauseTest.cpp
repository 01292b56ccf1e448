// The engine's pause: the player's (Escape, P, a pad's Start, while the game allows it) and the
// application's (the window out of focus). Frames still run, and nothing in the scene moves.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tweens.h"
#include "support/TestHost.h"

namespace {

using namespace engine;

// Everything that advances a match: per-frame and per-step hooks, a timer in unscaled time (the
// game's delayed effects) and the clocks.
class World : public Component {
 public:
  // Counters that the tests compare before and after a pause; the scene's hooks are the code that
  // raises them.
  int updates = 0, steps = 0, pauses = 0, resumes = 0;
  bool timerFired = false;

 protected:
  void update() override { ++updates; }
  void fixedUpdate() override { ++steps; }
  // The conditional picks which counter to raise, so a pause and its resume are told apart.
  void onApplicationPause(bool paused) override { ++(paused ? pauses : resumes); }
};

class PauseTest : public ::testing::Test {
 protected:
  PauseTest() {
    // The scene's object holds the component; the fixture keeps a plain pointer to it.
    world = host.scene().createGameObject("World")->addComponent<World>();
    Tweens::DelayedCall(0.5f, [this] { world->timerFired = true; });
    // One frame before any test begins, so that readings start from a scene already running.
    host.step();
  }
  void press(KeyCode k) {
    // The key is held for one frame and let go after it, so the next press of the same key counts
    // as a new one.
    Input::PushKey(k, true);
    host.step();
    Input::PushKey(k, false);
  }
  struct Reading {
    int updates, steps;
    double time, unscaled;
  };
  // A copy of the counters and clocks at one moment, for expectStill to compare with later.
  [[nodiscard]] Reading read() const {
    return {world->updates, world->steps, Time::preciseTime(), Time::preciseUnscaledTime()};
  }
  // The clocks are compared exactly, not nearly: a paused frame may not add even a tiny amount.
  // The timer must not have fired by then either.
  void expectStill(const Reading& before, const char* why) {
    EXPECT_EQ(world->updates, before.updates) << why;
    EXPECT_EQ(world->steps, before.steps) << why;
    EXPECT_EQ(Time::preciseTime(), before.time) << why;
    EXPECT_EQ(Time::preciseUnscaledTime(), before.unscaled) << why;
    EXPECT_FALSE(world->timerFired) << why;
  }

  test::TestHost host;
  World* world = nullptr;
};

TEST_F(PauseTest, EachPauseKeyPausesAndResumesOnlyWhileTheGameAllowsIt) {
  // The keys share one engine, and each round ends resumed, so the next key starts from a running
  // game.
  for (KeyCode key : {KeyCode::Escape, KeyCode::P, KeyCode::Pause}) {
    host.engine().setPauseAllowed(false);
    press(key);
    EXPECT_FALSE(host.engine().playerPaused()) << static_cast<int>(key) << ": not in a match";
    EXPECT_TRUE(Input::GetKeyDown(key)) << "the key is left to the screens";

    host.engine().setPauseAllowed(true);
    press(key);
    EXPECT_TRUE(host.engine().playerPaused()) << static_cast<int>(key);
    EXPECT_FALSE(Input::GetKeyDown(key)) << "the pause took it: Escape does not also act as back";
    host.engine().setPauseAllowed(false);  // a pause outlives the game's change of mind
    host.step(2);
    press(key);
    EXPECT_FALSE(host.engine().playerPaused()) << static_cast<int>(key) << ": the same key resumes";
  }
}

TEST_F(PauseTest, WhilePausedTheSceneItsTimersAndTheClocksStandStill) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas capture nothing.
    void (*pause)(Engine&, bool);
  } cases[] = {
      {"the player's pause", [](Engine& e, bool on) { e.setPlayerPaused(on); }},
      {"the application's pause", [](Engine& e, bool on) { e.setPaused(on); }},
  };
  for (const Case& c : cases) {
    c.pause(host.engine(), true);
    EXPECT_TRUE(host.engine().paused()) << c.what;
    // Read after the pause is set and before another frame runs, so no movement is excused. The
    // 120 frames that follow far outlast the half-second timer, which would fire if it still
    // counted.
    const Reading before = read();
    const int frames = Time::frameCount();
    host.step(120);  // two seconds away
    expectStill(before, c.what);
    EXPECT_EQ(Time::frameCount(), frames + 120) << "paused frames still run (drawn, recorded)";
    c.pause(host.engine(), false);
    // Few enough that the timer is still pending in the second case: one frame at the start and
    // three here make about 0.07 s.
    host.step(3);
    EXPECT_GT(world->updates, before.updates) << c.what;
    EXPECT_GT(world->steps, before.steps) << c.what;
  }
  EXPECT_EQ(world->pauses, 1) << "only the application's pause is an application pause";
  EXPECT_EQ(world->resumes, 1);
  // 1 + 3 + 3 + 30 = 37 unpaused frames, about 0.62 s at 60 a second, pass the timer's 0.5 s.
  host.step(30);
  EXPECT_TRUE(world->timerFired) << "the timer runs on after the pauses, from where it was";
}

TEST_F(PauseTest, TheMusicHoldsItsPlaceWhilePaused) {
  AudioMixer mixer(host.engine(), std::make_unique<NullAudioOutput>());
  // Ten seconds given by length alone. The test runs 120 frames, two seconds, so the song can't
  // reach its end and confuse the positions.
  auto clip = std::make_shared<const AudioClip>("song", int64_t{10 * AudioClip::kFrequency});
  auto* source = host.scene().createGameObject("Music")->addComponent<AudioSource>();
  source->clip = clip;
  source->Play();
  host.step(30);
  const int64_t playing = source->timeSamples();
  // Without this, a source that never started would seem to hold its place.
  ASSERT_GT(playing, 0);
  host.engine().setPlayerPaused(true);
  host.step(60);
  // One frame at 60 a second is 44100 / 60 = 735 samples.
  EXPECT_LE(source->timeSamples() - playing, 44100 / 60) << "at most the frame the pause began in";
  // Taken again after the paused second, so the last check measures the resumed music and not that
  // one frame of slack.
  const int64_t held = source->timeSamples();
  host.engine().setPlayerPaused(false);
  host.step(30);
  EXPECT_GT(source->timeSamples(), held);
}

}  // namespace
