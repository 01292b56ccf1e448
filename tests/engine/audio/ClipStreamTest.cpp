// Clips decoded as they play: what the mixer hears from the ring is, value for value, what a
// whole decode holds at the same position (from the start, after a seek, across the loop point,
// with a device pulling on its own thread), and what is streamed at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/ClipStream.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/platform/HeadlessHost.h"
#include "support/Mp3Fixture.h"
#include "tests/engine/audio/AudioRig.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::detail::ClipStream;

constexpr int64_t kFrame = 735;

// One song-like file for the whole suite: 8 s of noise with clicks, longer than two rings, so
// that it streams; and its whole decode, the reference every heard sample is held to.
class ClipStreamTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir();
    path_ = new std::string(test::WriteMp3(*dir_, "song1.mp3", test::NoiseWithClicks(8.0)));
    std::string error;
    whole_ = new std::shared_ptr<const AudioClip>(AudioClip::LoadFile(*path_, error));
    ASSERT_NE(*whole_, nullptr) << error;
    ASSERT_EQ((*whole_)->stream(), nullptr);
  }
  static void TearDownTestSuite() {
    delete whole_;
    delete path_;
    delete dir_;
  }

  static std::shared_ptr<const AudioClip> Streamed(const std::string& path) {
    std::string error;
    auto clip = AudioClip::LoadFile(path, error, AudioClip::Keep::Streamed);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
  }
  static const AudioClip& Whole() { return **whole_; }
  // The whole decode's value at interleaved index 2 * frame + channel, times `gain`.
  static float Expected(int64_t frame, int channel, float gain = 1) {
    const int64_t at = frame % Whole().samples();
    return Whole().sample(static_cast<size_t>(2 * at + channel)) * gain;
  }

  static test::TempDir* dir_;
  static std::string* path_;
  static std::shared_ptr<const AudioClip>* whole_;
};

test::TempDir* ClipStreamTest::dir_ = nullptr;
std::string* ClipStreamTest::path_ = nullptr;
std::shared_ptr<const AudioClip>* ClipStreamTest::whole_ = nullptr;

TEST_F(ClipStreamTest, ALongFileAtTheMixersRateStreamsThroughARingAndAnyOtherDecodesWhole) {
  auto streamed = Streamed(*path_);
  ASSERT_NE(streamed->stream(), nullptr);
  EXPECT_EQ(streamed->samples(), Whole().samples());
  EXPECT_EQ(streamed->name(), "song1");
  EXPECT_TRUE(streamed->hasSamples());
  EXPECT_TRUE(streamed->pcm16().empty());
  EXPECT_EQ(streamed->sampleBytes(), static_cast<size_t>(ClipStream::kRingFrames) * 4);
  EXPECT_LT(streamed->sampleBytes() * 2, Whole().sampleBytes());

  struct Case {
    const char* what;
    test::Pcm pcm;
  };
  const Case wholeCases[] = {
      {"shorter than two rings", test::NoiseWithClicks(5.0)},
      {"at 22.05 kHz (resampled on load)", test::NoiseWithClicks(8.0, 1, 22050)},
      {"mono (its seeks are not exact to the value)", test::NoiseWithClicks(8.0, 3, 44100, 1)},
  };
  test::TempDir dir;
  for (const Case& c : wholeCases) {
    auto clip = Streamed(test::WriteMp3(dir, "other.mp3", c.pcm));
    ASSERT_NE(clip, nullptr) << c.what;
    EXPECT_EQ(clip->stream(), nullptr) << c.what;
    EXPECT_FALSE(clip->pcm16().empty()) << c.what;
  }
}

// A source plays the streamed clip on the game clock from `start` for `seconds`, looping: every
// heard value is the whole decode's at the same position. The cases start at 0, start after a
// seek, and run past the clip's end into its start again.
struct PlayCase {
  const char* what;
  int64_t start;
  double seconds;
};

class StreamPlayTest : public ClipStreamTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(StreamPlayTest, HeardValuesAreTheWholeDecodesAtTheSamePosition) {
  const PlayCase c = GetParam();
  const std::shared_ptr<const AudioClip> reference = *whole_;
  auto clip = Streamed(*path_);
  ASSERT_NE(clip->stream(), nullptr);

  test::AudioRig rig;
  AudioSource* source = rig.addSource("layer", clip);
  source->loop = true;
  source->setTimeSamples(c.start);
  source->Play();
  rig.step(static_cast<int>(c.seconds * 60));
  ASSERT_EQ(rig.frames(), static_cast<int64_t>(c.seconds * 60) * kFrame);
  const int64_t length = reference->samples();
  int64_t mismatches = 0, firstMismatch = -1;
  for (int64_t i = 0; i < rig.frames(); ++i) {
    const int64_t at = (c.start + i) % length;
    for (int ch = 0; ch < 2; ++ch) {
      if (rig.samples()[static_cast<size_t>(2 * i + ch)] !=
          reference->sample(static_cast<size_t>(2 * at + ch))) {
        if (firstMismatch < 0) firstMismatch = i;
        ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << c.what << ": first at heard frame " << firstMismatch;
  EXPECT_EQ(source->timeSamples(), (c.start + rig.frames()) % length);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, StreamPlayTest,
    testing::Values(PlayCase{"from the start, past the loop point", 0, 10.0},
                    PlayCase{"from a seek into the middle of a decoded frame", 5 * 44100 + 577, 2.0},
                    PlayCase{"from a seek just before the end, wrapping", 8 * 44100 - 3000, 1.0},
                    PlayCase{"from a seek into an odd frame", 3 * 44100 + 11, 1.0}),
    [](const testing::TestParamInfo<PlayCase>& param) { return "Case" + std::to_string(param.index); });

// The game's layer join with streamed layers: a second layer starts at the first's reported
// position, far from where its ring was filled, so it seeks. From then on the mix is exactly
// the song doubled; a pause of both and a resume keep it so.
TEST_F(ClipStreamTest, ALayerJoiningAtAnothersPositionSeeksAndStaysInStepToTheSample) {
  auto layer0Clip = Streamed(*path_);
  auto layer1Clip = Streamed(*path_);
  test::AudioRig rig;
  AudioSource* layer0 = rig.addSource("layer0", layer0Clip);
  AudioSource* layer1 = rig.addSource("layer1", layer1Clip);
  layer0->loop = layer1->loop = true;
  layer0->Play();
  rig.step(250);  // 4.2 s: past the ring layer 1 holds from its load
  layer1->setTime(layer0->time());
  layer1->Play();
  const int64_t joinedAt = rig.frames();
  rig.step(90);
  layer0->Pause();
  layer1->Pause();
  rig.step(10);
  const int64_t pausedFrom = joinedAt + 90 * kFrame;
  layer0->Play();
  layer1->Play();
  rig.step(120);
  EXPECT_EQ(layer1->timeSamples(), layer0->timeSamples());

  int64_t mismatches = 0;
  for (int64_t i = 0; i < rig.frames(); ++i) {
    const bool paused = i >= pausedFrom && i < pausedFrom + 10 * kFrame;
    const int64_t at = i < pausedFrom ? i : i - (paused ? i - pausedFrom : 10 * kFrame);
    const float gain = paused ? 0.0f : i < joinedAt ? 1.0f : 2.0f;
    for (int ch = 0; ch < 2; ++ch) {
      if (rig.samples()[static_cast<size_t>(2 * i + ch)] != Expected(at, ch) * gain) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A song file set aside (a damaged download is moved, a new one fetched under its name) while
// its clip streams: the clip reads the file it opened to the end.
TEST_F(ClipStreamTest, AFileMovedAndReplacedWhileItStreamsReadsOnAsItWas) {
  test::TempDir dir;
  const std::string path = (dir.path() / "song1.mp3").string();
  std::filesystem::copy_file(*path_, path);
  auto clip = Streamed(path);
  std::filesystem::rename(path, path + ".bad");
  std::ofstream(path, std::ios::binary) << "<html>not a song</html>";

  test::AudioRig rig;
  AudioSource* source = rig.addSource("layer", clip);
  source->setTimeSamples(6 * 44100);  // a seek into what the ring never held
  source->Play();
  rig.step(30);
  int64_t mismatches = 0;
  for (int64_t i = 0; i < rig.frames(); ++i) {
    for (int ch = 0; ch < 2; ++ch)
      mismatches += rig.samples()[static_cast<size_t>(2 * i + ch)] != Expected(6 * 44100 + i, ch);
  }
  EXPECT_EQ(mismatches, 0);
}

// A device pulls on its own thread in uneven blocks and cannot wait: what it hears of two
// streamed layers is, frame by frame, the song at the position both share, taken 0, 1 or 2
// times (a frame not decoded in time is silence, never another frame), and most of it is heard.
TEST_F(ClipStreamTest, ADeviceHearsTheSongInStepOrSilenceButNeverAnotherFrame) {
  // Past the ring layer 1 fills at its load: its join seeks.
  constexpr int64_t kFrom = 4 * 44100;
  auto heard = std::make_shared<test::DeviceCapture::Heard>();
  auto layer0Clip = Streamed(*path_);
  auto layer1Clip = Streamed(*path_);
  test::TestHost host;
  auto mixer =
      std::make_unique<engine::AudioMixer>(host.engine(), std::make_unique<test::DeviceCapture>(heard, 3000));
  auto add = [&](const char* name, std::shared_ptr<const AudioClip> clip) {
    auto* s = host.scene().createGameObject(name)->addComponent<AudioSource>();
    s->clip = std::move(clip);
    s->loop = true;
    return s;
  };
  AudioSource* layer0 = add("layer0", layer0Clip);
  AudioSource* layer1 = add("layer1", layer1Clip);
  auto frame = [&] {
    host.engine().frame(engine::HeadlessHost::kFrameSeconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  };
  layer0->setTimeSamples(kFrom);
  layer0->Play();
  for (int i = 0; i < 40; ++i) frame();
  layer1->setTimeSamples(layer0->timeSamples());
  layer1->Play();
  for (int i = 0; i < 80; ++i) frame();
  mixer.reset();

  std::lock_guard lock(heard->mutex);
  const auto& s = heard->samples;
  const auto frames = static_cast<int64_t>(s.size() / 2);
  ASSERT_GT(frames, 44100);
  // The device pulled before the first play, and the first frames may not have been decoded in
  // time: the first heard frame is found in the song (noise: its values are unique there).
  int64_t first = 0;
  while (first < frames && s[static_cast<size_t>(2 * first)] == 0 &&
         s[static_cast<size_t>(2 * first + 1)] == 0)
    ++first;
  ASSERT_LT(first, frames);
  int64_t song = kFrom;
  while (song < kFrom + 44100 && !(s[static_cast<size_t>(2 * first)] == Expected(song, 0) &&
                                   s[static_cast<size_t>(2 * first + 1)] == Expected(song, 1)))
    ++song;
  ASSERT_LT(song, kFrom + 44100) << "the first heard frame is not the song's";
  const int64_t lead = first - (song - kFrom);  // heard frame `lead` is song frame kFrom
  int64_t wrong = 0, silent = 0, both = 0;
  for (int64_t i = first; i < frames; ++i) {
    const int64_t at = kFrom + (i - lead);
    const float l = s[static_cast<size_t>(2 * i)], r = s[static_cast<size_t>(2 * i + 1)];
    if (l == 0 && r == 0) {
      ++silent;
      continue;
    }
    // One layer at gain 1 plus the other: the sum of two equal floats is exact, so 2x covers it.
    const bool doubled = l == Expected(at, 0, 2) && r == Expected(at, 1, 2);
    const bool single = l == Expected(at, 0) && r == Expected(at, 1);
    both += doubled;
    wrong += !doubled && !single;
  }
  std::printf("[ measured ] device heard %lld frames, %lld silent\n", static_cast<long long>(frames - lead),
              static_cast<long long>(silent));
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(both, 20 * kFrame) << "layer 1 joined and was heard in step";
  // The device pulls about four times faster than real time; a decoding thread that keeps up
  // leaves nothing silent (none here), one starved on a busy machine may leave some.
  EXPECT_LT(silent, (frames - first) / 4);
}

// Clips dropped while their rings are being filled, and a mixer's sources released with them:
// the decoding thread lets go of each one (the sanitizer build checks nothing is touched after).
TEST_F(ClipStreamTest, ClipsDroppedWhileDecodingAheadAreLetGoSafely) {
  for (int i = 0; i < 12; ++i) {
    auto clip = Streamed(*path_);
    ASSERT_NE(clip->stream(), nullptr);
    if (i % 3 == 0) continue;  // dropped at once, its ring still filling
    test::AudioRig rig;
    AudioSource* source = rig.addSource("layer", clip);
    source->setTimeSamples(i * 20000);
    source->Play();
    rig.step(2);
    ASSERT_EQ(rig.samples()[0], Expected(i * 20000, 0));
  }
}

// The loader streams by default, and its load is done once the first frames decode.
TEST_F(ClipStreamTest, TheLoaderStreamsSongsAndCompletesOnTheFirstFrames) {
  test::TestHost host;
  engine::AudioMixer mixer(host.engine(), std::make_unique<engine::NullAudioOutput>());
  engine::AudioClipLoad load = engine::AudioClipLoader::LoadFile(*path_);
  host.step();
  ASSERT_TRUE(load.succeeded()) << load.error();
  ASSERT_NE(load.clip()->stream(), nullptr);
  EXPECT_EQ(load.clip()->samples(), Whole().samples());
}

}  // namespace
