#pragma once
// A running engine with a mixer whose output the test can read, and PCM clips whose samples
// say where they came from.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "support/TestHost.h"

namespace test {

/// A game-clock output that keeps everything it is given, and how much came in each frame.
class CaptureOutput final : public engine::AudioOutput {
 public:
  struct Heard {
    std::vector<float> samples;   // interleaved stereo
    std::vector<int64_t> writes;  // frames per write
  };
  explicit CaptureOutput(std::shared_ptr<Heard> heard) : heard_(std::move(heard)) {}
  [[nodiscard]] bool pullsSamples() const noexcept override { return false; }
  void write(std::span<const float> samples) override {
    heard_->samples.insert(heard_->samples.end(), samples.begin(), samples.end());
    heard_->writes.push_back(static_cast<int64_t>(samples.size() / 2));
  }

 private:
  std::shared_ptr<Heard> heard_;
};

/// A device output that pulls on its own thread in uneven blocks (64 to 1087 frames, a pause of
/// `sleepMicros` after each) while the frame loop runs, as SDL's audio thread does.
class DeviceCapture final : public engine::AudioOutput {
 public:
  struct Heard {
    std::mutex mutex;
    std::vector<float> samples;
  };
  explicit DeviceCapture(std::shared_ptr<Heard> heard, int sleepMicros = 300)
      : heard_(std::move(heard)), sleepMicros_(sleepMicros) {}
  ~DeviceCapture() override { close(); }
  [[nodiscard]] bool pullsSamples() const noexcept override { return true; }
  void poll(engine::AudioMixer& mixer) override {
    if (thread_.joinable()) return;
    thread_ = std::thread([this, &mixer] {
      std::vector<float> block;
      uint32_t x = 12345;
      while (!stop_) {
        x = x * 1664525u + 1013904223u;
        block.resize(2 * (64 + (x >> 22)));
        mixer.mix(block);
        {
          std::lock_guard lock(heard_->mutex);
          heard_->samples.insert(heard_->samples.end(), block.begin(), block.end());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(sleepMicros_));
      }
    });
  }
  void close() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::shared_ptr<Heard> heard_;
  int sleepMicros_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

/// Frame i of a ramp clip holds left = i / 65536 and right = -i / 65536: exact in float up to
/// 2^24 frames, so any heard sample says which frame of the clip it is (and at what gain).
inline std::shared_ptr<const engine::AudioClip> RampClip(int64_t frames, std::string name = "ramp") {
  std::vector<float> data(static_cast<size_t>(frames * 2));
  for (int64_t i = 0; i < frames; ++i) {
    data[static_cast<size_t>(2 * i)] = static_cast<float>(i) / 65536.0f;
    data[static_cast<size_t>(2 * i + 1)] = -static_cast<float>(i) / 65536.0f;
  }
  return std::make_shared<const engine::AudioClip>(std::move(name), std::move(data));
}

/// The clip frame a heard ramp sample came from (at gain 1).
inline int64_t RampIndex(float left) {
  return static_cast<int64_t>(std::llround(static_cast<double>(left) * 65536.0));
}

/// TestHost + AudioMixer on a CaptureOutput. AudioListener::pause is process-wide: cleared here
/// so tests run in one process do not leak it into each other.
class AudioRig {
 public:
  AudioRig() : heard_(std::make_shared<CaptureOutput::Heard>()) {
    engine::AudioListener::pause = false;
    mixer_ = std::make_unique<engine::AudioMixer>(host_.engine(), std::make_unique<CaptureOutput>(heard_));
  }
  ~AudioRig() {
    mixer_.reset();
    engine::AudioListener::pause = false;
  }

  TestHost& host() { return host_; }
  engine::AudioMixer& mixer() { return *mixer_; }
  void step(int frames = 1) { host_.step(frames); }

  engine::AudioSource* addSource(const std::string& name, std::shared_ptr<const engine::AudioClip> clip) {
    auto* source = host_.scene().createGameObject(name)->addComponent<engine::AudioSource>();
    source->clip = std::move(clip);
    return source;
  }

  /// Heard frames so far.
  [[nodiscard]] int64_t frames() const { return static_cast<int64_t>(heard_->samples.size() / 2); }
  [[nodiscard]] float left(int64_t frame) const { return heard_->samples[static_cast<size_t>(2 * frame)]; }
  [[nodiscard]] float right(int64_t frame) const {
    return heard_->samples[static_cast<size_t>(2 * frame + 1)];
  }
  [[nodiscard]] const std::vector<float>& samples() const { return heard_->samples; }
  [[nodiscard]] const std::vector<int64_t>& writes() const { return heard_->writes; }
  /// True when frames [from, to) are all silent.
  [[nodiscard]] bool silent(int64_t from, int64_t to) const {
    return std::all_of(heard_->samples.begin() + 2 * from, heard_->samples.begin() + 2 * to,
                       [](float s) { return s == 0.0f; });
  }

 private:
  TestHost host_;
  std::shared_ptr<CaptureOutput::Heard> heard_;
  std::unique_ptr<engine::AudioMixer> mixer_;
};

}  // namespace test
