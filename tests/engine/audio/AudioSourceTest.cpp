// Playback of one source on the game clock: what is heard, and what position it reports.
// Ramp clips make every heard sample name the clip frame it came from.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioRig.h"

namespace {

using engine::AudioSource;
using engine::LogCapture;
using engine::LogLevel;
using test::RampClip;
using test::RampIndex;

constexpr int64_t kFrame = 735;  // samples in one frame of 1/60 s

// The position reported between frames is the clip frame the next heard sample comes from.
TEST(AudioSourcePlayback, PlaysFromTheSetPositionAndReportsTheNextSampleToBeHeard) {
  test::AudioRig rig;
  AudioSource* source = rig.addSource("layer", RampClip(44100));
  source->setTimeSamples(1234);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->timeSamples(), 1234);
  for (int frame = 1; frame <= 5; ++frame) {
    rig.step();
    ASSERT_EQ(source->timeSamples(), 1234 + frame * kFrame);
    EXPECT_FLOAT_EQ(source->time(), static_cast<float>(1234 + frame * kFrame) / 44100.0f);
  }
  ASSERT_EQ(rig.frames(), 5 * kFrame);
  for (int64_t i = 0; i < rig.frames(); ++i) {
    ASSERT_EQ(RampIndex(rig.left(i)), 1234 + i) << "heard frame " << i;
    ASSERT_EQ(rig.right(i), -rig.left(i));
  }
}

// With fades, a start rises over the fade and a pause falls over it from where the source
// stopped, while the reported positions stay exactly those of a hard cut.
TEST(AudioSourcePlayback, FadesShapeStartsAndPausesWithoutMovingThePosition) {
  test::AudioRig rig;
  std::vector<float> level(44100 * 2, 0.5f);
  AudioSource* source =
      rig.addSource("layer", std::make_shared<const engine::AudioClip>("flat", std::move(level)));
  source->fadeSamples = 256;
  source->Play();
  rig.step();
  EXPECT_NEAR(rig.left(0), 0.5f / 256, 1e-6f);
  EXPECT_LT(rig.left(100), rig.left(200));
  EXPECT_FLOAT_EQ(rig.left(255), 0.5f);
  EXPECT_FLOAT_EQ(rig.left(kFrame - 1), 0.5f);

  source->Pause();
  rig.step();
  EXPECT_EQ(source->timeSamples(), kFrame);
  EXPECT_FLOAT_EQ(rig.left(kFrame), 0.5f);  // the tail starts at full level...
  EXPECT_GT(rig.left(kFrame + 128), 0.2f);
  EXPECT_LT(rig.left(kFrame + 255), 0.01f);  // ...and is gone after the fade
  EXPECT_TRUE(rig.silent(kFrame + 256, rig.frames()));

  source->UnPause();
  rig.step();
  EXPECT_EQ(source->timeSamples(), 2 * kFrame);
  EXPECT_LT(rig.left(2 * kFrame), 0.01f);
}

TEST(AudioSourcePlayback, WithoutLoopStopsAtTheEndAndRewinds) {
  test::AudioRig rig;
  AudioSource* source = rig.addSource("jingle", RampClip(1000));
  source->Play();
  rig.step(3);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->timeSamples(), 0);
  for (int64_t i = 0; i < 1000; ++i) ASSERT_EQ(RampIndex(rig.left(i)), i);
  EXPECT_TRUE(rig.silent(1000, rig.frames()));

  source->Play();  // a finished source plays again from its start
  rig.step();
  EXPECT_EQ(RampIndex(rig.left(3 * kFrame + 1)), 1);
}

TEST(AudioSourcePlayback, LoopWrapsToTheFirstFrameWithoutGapOrRepeat) {
  test::AudioRig rig;
  AudioSource* source = rig.addSource("loop", RampClip(1000));
  source->loop = true;
  source->setTimeSamples(990);
  source->Play();
  rig.step(4);
  for (int64_t i = 0; i < rig.frames(); ++i)
    ASSERT_EQ(RampIndex(rig.left(i)), (990 + i) % 1000) << "heard frame " << i;
  EXPECT_EQ(source->timeSamples(), (990 + 4 * kFrame) % 1000);
  EXPECT_TRUE(source->isPlaying());

  // A position set past the end of a looping clip wraps as well.
  source->setTimeSamples(2 * 1000 + 17);
  rig.step();
  EXPECT_EQ(RampIndex(rig.left(4 * kFrame)), 17);
}

struct Resume {
  const char* name;
  std::function<void(AudioSource&)> resume;
};

// The revive path: a paused layer goes on from where it stopped, by UnPause or by Play.
TEST(AudioSourcePlayback, PauseHoldsThePositionUntilResumed) {
  for (const Resume& r : {Resume{"UnPause", [](AudioSource& s) { s.UnPause(); }},
                          Resume{"Play", [](AudioSource& s) { s.Play(); }}}) {
    SCOPED_TRACE(r.name);
    test::AudioRig rig;
    AudioSource* source = rig.addSource("layer", RampClip(44100));
    source->Play();
    rig.step(10);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    rig.step(6);
    EXPECT_EQ(source->timeSamples(), 10 * kFrame);
    EXPECT_TRUE(rig.silent(10 * kFrame, 16 * kFrame));
    r.resume(*source);
    EXPECT_TRUE(source->isPlaying());
    rig.step(2);
    for (int64_t i = 0; i < 2 * kFrame; ++i) ASSERT_EQ(RampIndex(rig.left(16 * kFrame + i)), 10 * kFrame + i);
  }
}

TEST(AudioSourcePlayback, TransportCallsThatDoNotApplyChangeNothing) {
  test::AudioRig rig;
  AudioSource* source = rig.addSource("layer", RampClip(44100));
  source->UnPause();  // not paused
  source->Pause();    // not playing
  rig.step();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(rig.silent(0, rig.frames()));

  source->Play();
  rig.step(2);
  source->Play();  // already playing: no restart
  rig.step();
  EXPECT_EQ(RampIndex(rig.left(3 * kFrame)), 2 * kFrame);

  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->timeSamples(), 0);
  rig.step();
  EXPECT_TRUE(rig.silent(4 * kFrame, 5 * kFrame));

  AudioSource* empty = rig.addSource("no clip", nullptr);
  empty->Play();
  EXPECT_FALSE(empty->isPlaying());
}

struct Level {
  const char* name;
  float volume;
  bool mute;
  float gain;  // expected multiplier of the clip
};

// A silent source still advances, so a layer started muted (sound set off) stays in step.
TEST(AudioSourcePlayback, VolumeAndMuteScaleTheSoundButNotTheAdvance) {
  for (const Level& l :
       {Level{"full", 1, false, 1}, Level{"half", 0.5f, false, 0.5f}, Level{"zero", 0, false, 0},
        Level{"muted", 1, true, 0}, Level{"above one", 3, false, 1}, Level{"negative", -1, false, 0}}) {
    SCOPED_TRACE(l.name);
    test::AudioRig rig;
    AudioSource* source = rig.addSource("layer", RampClip(44100));
    source->volume = l.volume;
    source->mute = l.mute;
    source->Play();
    rig.step(3);
    EXPECT_EQ(source->timeSamples(), 3 * kFrame);
    for (int64_t i = 0; i < rig.frames(); ++i) {
      ASSERT_EQ(rig.left(i), l.gain * static_cast<float>(i) / 65536.0f) << "heard frame " << i;
    }
  }
}

TEST(AudioSourcePlayback, ListenerPauseFreezesEverySourceAndResumesThemInStep) {
  test::AudioRig rig;
  AudioSource* a = rig.addSource("a", RampClip(44100));
  AudioSource* b = rig.addSource("b", RampClip(44100));
  b->volume = 0.5f;
  b->setTimeSamples(100);
  a->Play();
  b->Play();
  rig.step(4);
  engine::AudioListener::pause = true;
  rig.step(5);
  EXPECT_TRUE(rig.silent(4 * kFrame, 9 * kFrame));
  EXPECT_EQ(a->timeSamples(), 4 * kFrame);
  EXPECT_EQ(b->timeSamples(), 100 + 4 * kFrame);
  EXPECT_TRUE(a->isPlaying());
  engine::AudioListener::pause = false;
  rig.step(1);
  for (int64_t i = 0; i < kFrame; ++i) {
    int64_t at = 4 * kFrame + i;
    ASSERT_EQ(rig.left(9 * kFrame + i),
              static_cast<float>(at) / 65536.0f + 0.5f * static_cast<float>(at + 100) / 65536.0f);
  }
}

// Handing a source back to the pool deactivates it: it must fall silent and start over when
// taken out again.
TEST(AudioSourcePlayback, DeactivatingStopsAndInactiveSourcesDoNotPlay) {
  test::AudioRig rig;
  AudioSource* source = rig.addSource("pooled", RampClip(44100));
  source->Play();
  rig.step(2);
  source->gameObject().setActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->timeSamples(), 0);
  rig.step();
  EXPECT_TRUE(rig.silent(2 * kFrame, 3 * kFrame));

  LogCapture log;
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.has(LogLevel::Warning,
                      "The audio source on 'pooled' cannot play while it is inactive or disabled"));

  source->gameObject().setActive(true);
  source->setTime(0.5f);
  source->Play();
  rig.step();
  EXPECT_EQ(RampIndex(rig.left(3 * kFrame)), 22050);
}

TEST(AudioSourcePlayback, DestroyedSourceLeavesTheMix) {
  test::AudioRig rig;
  AudioSource* a = rig.addSource("a", RampClip(44100));
  AudioSource* b = rig.addSource("b", RampClip(44100));
  a->Play();
  b->Play();
  rig.step();
  rig.host().scene().destroy(&b->gameObject());
  rig.step(2);
  for (int64_t i = kFrame; i < 3 * kFrame; ++i) ASSERT_EQ(RampIndex(rig.left(i)), i) << "only a is heard";
}

// A position read as float seconds and written back lands on the same sample: the level-up join
// passes layer 0's time() to the new layer.
TEST(AudioSourcePosition, SecondsRoundTripToTheSameSampleBelow256Seconds) {
  test::TestHost host;
  auto* source = host.scene().createGameObject("layer")->addComponent<AudioSource>();
  std::mt19937_64 rng(7);
  std::vector<int64_t> positions = {0, 1, 734, 735, 44099, 44100, 120 * 44100 + 1, 256 * 44100 - 1};
  for (int i = 0; i < 20000; ++i) positions.push_back(static_cast<int64_t>(rng() % (256 * 44100)));
  for (int64_t p : positions) {
    source->setTimeSamples(p);
    const float seconds = source->time();
    source->setTime(seconds);
    ASSERT_EQ(source->timeSamples(), p) << "via " << fmt::format("{:.9g}", seconds) << " s";
  }
  source->setTimeSamples(-5);
  EXPECT_EQ(source->timeSamples(), 0);
  source->setTime(-1.0f);
  EXPECT_EQ(source->timeSamples(), 0);
}

}  // namespace
