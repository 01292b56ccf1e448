#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/Fwd.h"
#include "engine/core/Engine.h"

namespace engine {

/// Sums the playing AudioSources into an output, and completes clip loads at the start of each
/// frame. At most one exists at a time; it registers with the engine for its lifetime (create
/// it after the engine, destroy it before). Sources belong to no mixer: they play through
/// whichever one is running.
///
/// A device output pulls samples on its own thread; the sources' state crosses over under one
/// lock, once at the start and once at the end of each frame. A game-clock output gets at the end
/// of each frame exactly the samples of that frame's unscaled duration, a fraction of a sample
/// carried over to the next, so 60 frames of 1/60 s give exactly 44100 samples.
class AudioMixer final : public FrameModule {
 public:
  AudioMixer(Engine& engine, std::unique_ptr<AudioOutput> output);
  ~AudioMixer() override;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  [[nodiscard]] AudioOutput& output() noexcept { return *output_; }

  /// Polls the output and the clip loads, then takes in the sources' changes made since the end
  /// of the last frame.
  void beginFrame() override;
  /// Takes in the frame's source changes; a game-clock output then gets the frame's samples.
  void endFrame() override;

  /// Fills `out` (interleaved stereo) with the sum of the playing sources and advances them by
  /// its length. Any thread; allocates nothing. A device calls it from its audio thread.
  void mix(std::span<float> out);

  /// Advances the playing sources by `frames` as mix() would, without summing them.
  void advance(int64_t frames);

  /// Sample frames handed to a game-clock output so far.
  [[nodiscard]] int64_t renderedFrames() const noexcept { return renderedFrames_; }

 private:
  friend class AudioSource;
  static void Register(AudioSource* source);
  static void Unregister(AudioSource* source);

  /// Under the lock: applies the sources' transport edits and settings to their voices, then
  /// shows the voices' state back to the sources.
  /// `endOfFrame`: the exchange after the frame's work, else the one before it.
  void exchange(bool endOfFrame);
  void renderFrameSamples();

  Engine& engine_;
  std::unique_ptr<AudioOutput> output_;
  std::vector<float> scratch_;  // one render chunk, kept
  double lastClock_ = 0;        // the unscaled clock up to which samples were rendered
  double carry_ = 0;            // fraction of a sample owed to the next frame
  int64_t renderedFrames_ = 0;

  // Guarded by the lock.
  int64_t advancedFrames_ = 0;  // frames the sources moved on (mixed while the listener played)
  int64_t exchangedAt_ = 0;     // advancedFrames_ at the last exchange
  bool listenerPaused_ = false;
};

}  // namespace engine
