// Loading clips off the main thread: completion at a frame's start, awaiting from frame tasks,
// failures reported through the handle.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/engine/audio/AudioRig.h"
#include "support/Mp3Fixture.h"

namespace {

using engine::AudioClipLoad;
using engine::AudioClipLoader;
using engine::Routine;
using engine::Time;

class Loader : public engine::Component {};

struct Awaited {
  std::vector<std::string> names;  // clip names, "" for a failed load
  std::vector<std::string> errors;
  int resumedAtFrame = -1;
};

Routine AwaitAll(std::vector<AudioClipLoad> loads, Awaited* out) {
  for (AudioClipLoad& load : loads) {
    auto clip = co_await load;
    out->names.push_back(clip ? clip->name() : "");
    out->errors.push_back(load.error());
  }
  out->resumedAtFrame = Time::frameCount();
}

// A song's five layers and a missing one, awaited by a frame task on the game clock: each load
// takes exactly one frame there, however long the decoding really took, so a seeded headless run
// reaches the match on the same frame every time.
TEST(ClipLoader, FrameTaskAwaitsLoadsThatCompleteOnTheNextFrame) {
  test::TempDir dir;
  std::vector<std::string> paths;
  for (int layer = 1; layer <= 4; ++layer) {
    paths.push_back(test::WriteMp3(dir, fmt::format("song{}.mp3", layer), test::NoiseWithClicks(1.0, layer)));
  }
  paths.push_back(test::WriteMp3(dir, "song.mp3", test::NoiseWithClicks(1.0, 9)));
  const std::string missing = (dir.path() / "song5.mp3").string();
  paths.push_back(missing);

  test::TestHost host;
  engine::AudioMixer mixer(host.engine(), std::make_unique<engine::NullAudioOutput>());
  host.step();
  std::vector<AudioClipLoad> loads;
  for (const std::string& path : paths) loads.push_back(AudioClipLoader::LoadFile(path));
  for (const AudioClipLoad& load : loads) EXPECT_FALSE(load.done()) << "completes only at a frame's start";

  Awaited awaited;
  const int startFrame = Time::frameCount();
  host.scene().createGameObject("screen")->addComponent<Loader>()->startCoroutine(AwaitAll(loads, &awaited));
  host.step(2);

  EXPECT_EQ(awaited.resumedAtFrame, startFrame + 1);
  EXPECT_EQ(awaited.names, (std::vector<std::string>{"song1", "song2", "song3", "song4", "song", ""}));
  for (size_t i = 0; i + 1 < loads.size(); ++i) {
    EXPECT_TRUE(loads[i].succeeded());
    EXPECT_EQ(loads[i].error(), "");
    EXPECT_EQ(loads[i].clip()->samples(), 44100);
  }
  EXPECT_FALSE(loads.back().succeeded());
  EXPECT_EQ(loads.back().clip(), nullptr);
  EXPECT_EQ(awaited.errors.back(),
            fmt::format("Cannot load the audio clip {}: No such file or directory", missing));
  EXPECT_EQ(AudioClipLoader::pendingCount(), 0);
}

// With a device the frame does not wait: a load completes in whichever Poll follows the end of
// its decoding, on the thread that polls.
TEST(ClipLoader, PollWithoutWaitingCompletesFinishedLoadsOnTheCallingThread) {
  const auto bytes = test::EncodeMp3(test::Sine(0.5, 300, 0.3f));
  AudioClipLoad load = AudioClipLoader::Decode(bytes, "click");
  AudioClipLoad copy = load;
  EXPECT_EQ(load.name(), "click");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!load.done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    AudioClipLoader::Poll(false);
  }
  ASSERT_TRUE(copy.done()) << "copies share the load";
  ASSERT_TRUE(copy.succeeded()) << copy.error();
  EXPECT_EQ(copy.clip()->samples(), 22050);
  EXPECT_EQ(AudioClipLoader::pendingCount(), 0);

  AudioClipLoad empty;
  EXPECT_FALSE(empty.valid());
  EXPECT_TRUE(empty.done());
  EXPECT_EQ(empty.clip(), nullptr);
}

}  // namespace
