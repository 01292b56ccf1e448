// The SDL device output on SDL's file-writing "disk" driver: a real audio thread pulling the
// mix at the device's pace, with no sound card needed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/SdlAudioOutput.h"
#include "tests/engine/audio/AudioRig.h"

namespace {

using engine::AudioMixer;
using engine::AudioSource;

// The device writes raw float frames to a file in a temporary directory. Because the clip is a
// ramp, reading the file back shows whether the audio thread skipped or repeated any clip frame
// between device buffers.
TEST(SdlAudioOutput, OpensAtTheFirstFrameAndPlaysTheMixWithoutGaps) {
  test::TempDir dir;
  const std::string raw = (dir.path() / "device.raw").string();
  // Both variables have to be set before the first host.step(), which opens the device.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  // There is no AudioRig here to clear this process-wide flag, and a true value left by another
  // test would freeze the source.
  engine::AudioListener::pause = false;

  test::TestHost host;
  auto output = std::make_unique<engine::SdlAudioOutput>();
  // Ownership moves into the mixer below, so this pointer is valid only until mixer.reset().
  engine::SdlAudioOutput* device = output.get();
  auto mixer = std::make_unique<AudioMixer>(host.engine(), std::move(output));
  EXPECT_FALSE(device->isOpen()) << "the device opens lazily, with the first frame";
  auto* source = host.scene().createGameObject("music")->addComponent<AudioSource>();
  // Thirty seconds is far longer than the 400 ms run, so the ramp neither ends nor wraps.
  source->clip = test::RampClip(44100 * 30);
  source->Play();
  host.step();
  if (!device->isOpen()) GTEST_SKIP() << "this SDL build cannot open its disk audio driver";
  EXPECT_GT(device->bufferFrames(), 0);

  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < until) {
    host.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Read before the device closes, so the finished file must hold at least this many frames.
  const int64_t reported = source->timeSamples();
  mixer.reset();  // closes the device: its thread has stopped when this returns
  EXPECT_GT(reported, 0) << "the device thread advanced the source";

  std::ifstream in(raw, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stereo frame is two 4-byte floats, hence 8 bytes.
  const size_t frames = bytes.size() / 8;
  ASSERT_GE(frames, static_cast<size_t>(reported))
      << "everything the source advanced was handed to the device";
  std::vector<float> pcm(frames * 2);
  std::memcpy(pcm.data(), bytes.data(), frames * 8);
  // The ramp from its first frame on, each device buffer continuing where the last one ended.
  size_t first = 0;
  while (first < frames && pcm[2 * first] == 0 && pcm[2 * first + 1] == 0) ++first;
  ASSERT_LT(first, frames);
  for (size_t i = first; i < frames; ++i) {
    // Ramp frame 0 is itself zero, so the scan above skips it along with any leading silence. If
    // the ramp starts at device frame 100, first is 101 and must hold clip frame 1, hence the + 1.
    ASSERT_EQ(test::RampIndex(pcm[2 * i]), static_cast<int64_t>(i - first + 1)) << "device frame " << i;
  }
}

}  // namespace

namespace {

TEST(SdlAudioOutput, ReopensWhenItsDeviceIsRemoved) {
  test::TempDir dir;
  const std::string raw = (dir.path() / "device.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);

  test::TestHost host;
  auto output = std::make_unique<engine::SdlAudioOutput>();
  engine::SdlAudioOutput* device = output.get();
  AudioMixer mixer(host.engine(), std::move(output));
  host.step();
  if (!device->isOpen()) GTEST_SKIP() << "this SDL build cannot open its disk audio driver";
  const uint32_t first = device->deviceId();

  // An id that is not the open device's must leave the output untouched.
  device->deviceRemoved(first + 1);  // some other device
  EXPECT_EQ(device->deviceId(), first);

  device->deviceRemoved(first);
  EXPECT_FALSE(device->isOpen());
  host.step();
  EXPECT_TRUE(device->isOpen()) << "the default device opens again at the next frame";
}

}  // namespace
