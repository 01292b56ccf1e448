// The mixer: sample-exact joins of layers (on the game clock and with a device pulling on its
// own thread), the game clock's sample bookkeeping, and the WAV file of a headless run.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/WavFileOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessHost.h"
#include "engine/platform/Replay.h"
#include "tests/engine/audio/AudioRig.h"
#include "support/Mp3Fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;
using engine::Routine;
using test::RampIndex;

constexpr int64_t kFrame = 735;

/// The lag, within ±maxLag, at which `signal` best matches `reference` (left channels of
/// interleaved stereo, `count` frames from `from`), by normalised cross-correlation.
int64_t BestLag(std::span<const float> signal, std::span<const float> reference, int64_t from, int64_t count,
                int64_t maxLag) {
  EXPECT_LE(static_cast<size_t>(2 * (from + count)), signal.size());
  EXPECT_LE(static_cast<size_t>(2 * (from + count + maxLag)), reference.size());
  EXPECT_GE(from - maxLag, 0);
  int64_t best = 0;
  double bestScore = -2;
  for (int64_t lag = -maxLag; lag <= maxLag; ++lag) {
    double dot = 0, energy = 0, refEnergy = 0;
    for (int64_t i = from; i < from + count; ++i) {
      const double a = signal[static_cast<size_t>(2 * i)];
      const double b = reference[static_cast<size_t>(2 * (i - lag))];
      dot += a * b;
      energy += a * a;
      refEnergy += b * b;
    }
    const double score = dot / std::sqrt(energy * refEnergy);
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return best;
}

class LevelUp : public engine::Component {};

// What the game does at a level-up, inside the frame (a frame task here; the physics step in
// the game): read layer 0's position in seconds and start the next layer there.
Routine JoinLayerAt(int frames, AudioSource* layer0, AudioSource* layer1) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
  layer1->setTime(layer0->time());
  layer1->Play();
}

// Two copies of one decoded layer, the second joining 1.3 s later at the first's reported
// position: from the join on, the mix is exactly the layer doubled, sample for sample.
TEST(MixerJoin, LayerStartedAtAnotherLayersReportedTimeIsInStepToTheSample) {
  test::TempDir dir;
  std::string error;
  auto clip = AudioClip::LoadFile(test::WriteMp3(dir, "song1.mp3", test::NoiseWithClicks(3.0)), error);
  ASSERT_NE(clip, nullptr) << error;

  test::AudioRig rig;
  AudioSource* layer0 = rig.addSource("layer0", clip);
  AudioSource* layer1 = rig.addSource("layer1", clip);
  layer0->Play();
  rig.step(3);
  rig.host().scene().createGameObject("shark")->addComponent<LevelUp>()->startCoroutine(
      JoinLayerAt(75, layer0, layer1));
  rig.step(100);
  ASSERT_TRUE(layer1->isPlaying());

  // Where the join landed: the first heard frame that is not layer 0 alone.
  // The clip as the mixer reads it (a decoded song is kept in 16 bits).
  std::vector<float> data(static_cast<size_t>(clip->samples() * 2));
  for (size_t i = 0; i < data.size(); ++i) data[i] = clip->sample(i);
  int64_t join = 0;
  while (join < rig.frames() && rig.left(join) == data[static_cast<size_t>(2 * join)]) ++join;
  ASSERT_EQ(join, 77 * kFrame) << "layer 1 joins in the frame of the level-up";
  ASSERT_EQ(layer1->timeSamples(), layer0->timeSamples());

  int64_t mismatches = 0;
  for (int64_t i = join; i < rig.frames(); ++i) {
    for (int c = 0; c < 2; ++c) {
      if (rig.samples()[static_cast<size_t>(2 * i + c)] != 2 * data[static_cast<size_t>(2 * i + c)])
        ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0) << "the mix after the join must be layer 0 doubled";

  // The joined layer alone (mix minus layer 0) against the clip: the offset in samples.
  std::vector<float> joined(rig.samples().size());
  for (size_t i = 0; i < joined.size(); ++i) joined[i] = rig.samples()[i] - data[i];
  ASSERT_GE(rig.frames(), join + 2000 + 15000);
  const int64_t offset = BestLag(joined, data, join + 2000, 15000, 1500);
  std::printf("[ measured ] join offset %lld samples\n", static_cast<long long>(offset));
  EXPECT_EQ(offset, 0);
}

// Runs the test's change in the middle of a frame's update that takes 4 ms of real time.
class SlowFrame : public engine::Component {
 public:
  std::function<void()> change;

 protected:
  void update() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (change) change();
    change = nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
};

// Layer 0 plays a ramp on the left, layer 1 the same ramp on the right, so every heard frame
// shows both positions. The game's frames take a few milliseconds each, and the device mixes
// in between; a join, a pause of both and a resume of both must still leave them in step.
TEST(MixerJoin, StaysInStepWhenADeviceMixesOnItsOwnThread) {
  const int64_t length = 44100 * 20;
  std::vector<float> leftRamp(static_cast<size_t>(2 * length)), rightRamp(static_cast<size_t>(2 * length));
  for (int64_t i = 0; i < length; ++i) {
    leftRamp[static_cast<size_t>(2 * i)] = static_cast<float>(i) / 65536.0f;
    rightRamp[static_cast<size_t>(2 * i + 1)] = static_cast<float>(i) / 65536.0f;
  }
  auto heard = std::make_shared<test::DeviceCapture::Heard>();
  test::TestHost host;
  auto mixer = std::make_unique<AudioMixer>(host.engine(), std::make_unique<test::DeviceCapture>(heard));
  auto add = [&](const char* name, std::vector<float> data) {
    auto* s = host.scene().createGameObject(name)->addComponent<AudioSource>();
    s->clip = std::make_shared<const AudioClip>(name, std::move(data));
    return s;
  };
  AudioSource* layer0 = add("layer0", std::move(leftRamp));
  AudioSource* layer1 = add("layer1", std::move(rightRamp));
  auto* slow = host.scene().createGameObject("game")->addComponent<SlowFrame>();
  auto frame = [&](std::function<void()> change) {
    slow->change = std::move(change);
    host.engine().frame(engine::HeadlessHost::kFrameSeconds);
  };

  frame([&] { layer0->Play(); });
  for (int i = 0; i < 20; ++i) frame(nullptr);
  frame([&] {
    layer1->setTimeSamples(layer0->timeSamples());
    layer1->Play();
  });
  for (int i = 0; i < 20; ++i) frame(nullptr);
  frame([&] {
    layer0->Pause();
    layer1->Pause();
  });
  for (int i = 0; i < 5; ++i) frame(nullptr);
  frame([&] {
    layer0->Play();
    layer1->Play();
  });
  for (int i = 0; i < 20; ++i) frame(nullptr);
  frame(nullptr);
  mixer.reset();

  std::lock_guard lock(heard->mutex);
  const auto& s = heard->samples;
  int64_t together = 0, worst = 0, layer0Frames = 0;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    if (s[i] != 0) ++layer0Frames;
    if (s[i + 1] == 0) continue;  // layer 1 not playing (or at its frame 0)
    ++together;
    worst = std::max(worst, std::abs(RampIndex(s[i]) - RampIndex(s[i + 1])));
  }
  std::printf("[ measured ] device-thread join offset %lld samples over %lld frames\n",
              static_cast<long long>(worst), static_cast<long long>(together));
  EXPECT_GT(together, 20 * kFrame) << "layer 1 joined and played";
  EXPECT_GT(layer0Frames, together);
  EXPECT_EQ(worst, 0);
}

class GameClockTest : public testing::TestWithParam<double> {};

// Each frame renders the samples of its own duration; fractions carry over, so the count never
// drifts from the clock.
TEST_P(GameClockTest, FramesRenderTheirDurationWithFractionsCarriedOver) {
  const double dt = GetParam();
  test::AudioRig rig;
  const int frames = static_cast<int>(std::ceil(3.0 / dt));
  double clock = 0;
  for (int i = 0; i < frames; ++i) {
    rig.host().engine().frame(dt);
    clock += dt;
    ASSERT_EQ(rig.frames(), static_cast<int64_t>(std::floor(clock * 44100 + 1e-6)))
        << "after frame " << i + 1;
  }
  const double perFrame = dt * 44100;
  for (int64_t n : rig.writes()) {
    ASSERT_TRUE(n == static_cast<int64_t>(std::floor(perFrame)) ||
                n == static_cast<int64_t>(std::ceil(perFrame)))
        << n << " samples in a frame of " << perFrame;
  }
}

INSTANTIATE_TEST_SUITE_P(FrameDurations, GameClockTest,
                         testing::Values(1.0 / 60, 1.0 / 30, 1.0 / 144, 1.0 / 50, 0.0123),
                         [](const testing::TestParamInfo<double>& p) {
                           return fmt::format("Every{}us", std::llround(p.param * 1e6));
                         });

// A device plays as far as its own clock goes between two frames; a replay of the run, on the
// game clock, must show the game the same positions frame by frame, or a layer would join
// elsewhere than it did.
TEST(MixerReplay, AReplayMovesTheMusicAsFarAsTheRecordedDevicePlayedIt) {
  test::TempDir dir;
  const std::string file = dir.str() + "/music.replay";
  const std::vector<float> tone(static_cast<size_t>(2 * 44100 * 20), 0.1f);
  auto run = [&](std::unique_ptr<engine::AudioOutput> output, bool record) {
    std::vector<int64_t> positions;
    test::TestHost host;
    auto mixer = std::make_unique<AudioMixer>(host.engine(), std::move(output));
    auto* layer = host.scene().createGameObject("layer")->addComponent<AudioSource>();
    layer->clip = std::make_shared<const AudioClip>("tone", std::vector<float>(tone));
    layer->Play();
    std::string error;
    if (record) {
      EXPECT_TRUE(engine::Replay::StartRecording(file, {{"audio", "device"}}, error)) << error;
    }
    for (int i = 0; i < 40; ++i) {
      std::optional<engine::Replay::Step> step;
      if (!record && !(step = engine::Replay::NextStep())) break;
      // The recording's frames take real time, so the device plays a varying amount in each.
      host.engine().frame(engine::HeadlessHost::kFrameSeconds);
      if (record) std::this_thread::sleep_for(std::chrono::milliseconds(1 + i % 3));
      positions.push_back(layer->timeSamples());
    }
    engine::Replay::Finish();
    mixer.reset();
    return positions;
  };
  const std::vector<int64_t> heard = run(std::make_unique<test::DeviceCapture>(std::make_shared<test::DeviceCapture::Heard>()), true);
  engine::ReplayData data;
  std::string error;
  ASSERT_TRUE(engine::Replay::Load(file, data, error)) << error;
  engine::Replay::StartPlayback(std::move(data));
  const std::vector<int64_t> replayed = run(std::make_unique<engine::NullAudioOutput>(), false);
  EXPECT_EQ(replayed, heard);
  // Not the game clock's 735 a frame: the device's own pace is what the replay followed.
  std::vector<int64_t> byClock;
  for (size_t i = 0; i < heard.size(); ++i) byClock.push_back(static_cast<int64_t>(i + 1) * kFrame);
  EXPECT_NE(heard, byClock);
}

TEST(MixerGameClock, SixtyFramesAreExactlyOneSecond) {
  {
    test::AudioRig rig;
    rig.step(60);
    EXPECT_EQ(rig.mixer().renderedFrames(), 44100);
    EXPECT_EQ(rig.writes(), std::vector<int64_t>(60, kFrame));
  }
  // An hour later still exact: the clock's rounding does not add up, and a source on the null
  // output, which sums nothing, has moved on by every one of those samples.
  test::TestHost host;
  AudioMixer mixer(host.engine(), std::make_unique<engine::NullAudioOutput>());
  auto* source = host.scene().createGameObject("layer")->addComponent<AudioSource>();
  source->clip = test::RampClip(10007);
  source->loop = true;
  source->Play();
  host.step(60 * 60 * 60);
  EXPECT_EQ(mixer.renderedFrames(), int64_t{44100} * 3600);
  EXPECT_EQ(source->timeSamples(), int64_t{44100} * 3600 % 10007);
}

uint32_t Read32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t Read16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                       << 8);
}
int16_t SampleAt(const std::string& b, int64_t index) {
  return static_cast<int16_t>(Read16(b, static_cast<size_t>(44 + 2 * index)));
}

// `--audio-out`: a headless run of 90 frames writes 1.5 s of 16-bit stereo with a complete header.
TEST(MixerWavFile, HeadlessRunWritesAValidWavOfTheRunsLength) {
  test::TempDir dir;
  std::string error;
  auto clip = AudioClip::LoadFile(test::WriteMp3(dir, "song1.mp3", test::Sine(1.0, 440, 0.5f)), error);
  ASSERT_NE(clip, nullptr) << error;
  const std::string path = (dir.path() / "run.wav").string();
  {
    engine::AudioListener::pause = false;
    test::TestHost host;
    auto output = std::make_unique<engine::WavFileOutput>(path);
    ASSERT_TRUE(output->isOpen()) << output->error();
    AudioMixer mixer(host.engine(), std::move(output));
    auto* source = host.scene().createGameObject("music")->addComponent<AudioSource>();
    source->clip = clip;
    source->Play();  // 1 s of tone, then silence
    EXPECT_EQ(engine::HeadlessHost().run(host.engine(), 90), 90);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint32_t dataBytes = 90 * kFrame * 4;
  ASSERT_EQ(b.size(), 44 + dataBytes);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(Read32(b, 4), 36 + dataBytes);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Read32(b, 16), 16u);
  EXPECT_EQ(Read16(b, 20), 1) << "integer PCM";
  EXPECT_EQ(Read16(b, 22), 2) << "stereo";
  EXPECT_EQ(Read32(b, 24), 44100u);
  EXPECT_EQ(Read32(b, 28), 44100u * 4) << "byte rate";
  EXPECT_EQ(Read16(b, 32), 4) << "block align";
  EXPECT_EQ(Read16(b, 34), 16) << "bits per sample";
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(Read32(b, 40), dataBytes);
  for (int64_t i = 0; i < clip->samples() * 2; ++i) {
    ASSERT_EQ(SampleAt(b, i),
              static_cast<int16_t>(std::lrint(clip->sample(static_cast<size_t>(i)) * 32767.0f)))
        << "sample " << i;
  }
  for (int64_t i = clip->samples() * 2; i < 90 * kFrame * 2; ++i)
    ASSERT_EQ(SampleAt(b, i), 0) << "sample " << i;
}

TEST(MixerWavFile, UnwritableFileIsReportedAndTheRunGoesOn) {
  test::TempDir dir;
  const std::string path = (dir.path() / "no-such-folder" / "run.wav").string();
  auto output = std::make_unique<engine::WavFileOutput>(path);
  EXPECT_FALSE(output->isOpen());
  EXPECT_EQ(output->error(), fmt::format("Cannot write the audio file {}: No such file or directory", path));
  test::TestHost host;
  AudioMixer mixer(host.engine(), std::move(output));
  auto* source = host.scene().createGameObject("music")->addComponent<AudioSource>();
  source->clip = test::RampClip(44100);
  source->Play();
  host.step(10);
  EXPECT_EQ(source->timeSamples(), 10 * kFrame) << "sources advance on the game clock without a file";
}

}  // namespace
