#include "engine/audio/AudioMixer.h"

#include "engine/platform/Replay.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <mutex>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipStream.h"
#include "engine/core/Time.h"

namespace engine {

using detail::PlayState;

namespace {

/// Every live AudioSource, in creation order (the order they are summed in, so a run mixes the
/// same floats every time). Sources outlive no mixer and no mixer owns them, hence a list of
/// their own; an entry leaves in the source's destructor, under the lock.
struct SourceList {
  std::mutex mutex;
  std::vector<AudioSource*> sources;
};

SourceList& Sources() {
  static SourceList list;
  return list;
}

AudioMixer* current = nullptr;

// A game-clock frame is rendered in chunks of this many frames from one kept buffer, so a long
// frame needs no bigger buffer.
constexpr int64_t kChunkFrames = 2048;

}  // namespace

AudioMixer::AudioMixer(Engine& engine, std::unique_ptr<AudioOutput> output)
    : engine_(engine), output_(std::move(output)), lastClock_(Time::preciseUnscaledTime()) {
  assert(current == nullptr && "only one AudioMixer may run at a time");
  assert(output_ != nullptr && "AudioMixer needs an output; NullAudioOutput for none");
  current = this;
  scratch_.resize(kChunkFrames * AudioClip::kChannels);
  engine_.addModule(this);
}

AudioMixer::~AudioMixer() {
  // The device stops pulling before anything here goes.
  output_->close();
  engine_.removeModule(this);
  current = nullptr;
}

void AudioMixer::Register(AudioSource* source) {
  SourceList& list = Sources();
  std::lock_guard lock(list.mutex);
  if (list.sources.capacity() == 0) list.sources.reserve(64);
  list.sources.push_back(source);
}

void AudioMixer::Unregister(AudioSource* source) {
  SourceList& list = Sources();
  std::lock_guard lock(list.mutex);
  std::erase(list.sources, source);
}

void AudioMixer::beginFrame() {
  output_->poll(*this);
  // On the game clock a load takes exactly one frame, whatever the machine: the frame waits for
  // the decoders, and a seeded headless run stays the same run. With a device the game goes on
  // and the load completes at the first frame after it finished.
  AudioClipLoader::Poll(!output_->pullsSamples());
  detail::ClipStream::PumpAll();
  exchange(false);
}

void AudioMixer::endFrame() {
  exchange(true);
  // A replay of a run heard through a device moves the sources as far as the device did
  // (exchange applies it), not by the clock.
  if (output_->pullsSamples() || Replay::audioFromRecording()) return;
  renderFrameSamples();
  // Show the sources where the rendering left them: their reported positions are again the
  // next samples to be rendered.
  exchange(true);
}

void AudioMixer::renderFrameSamples() {
  const double now = Time::preciseUnscaledTime();
  double owed = (now - lastClock_) * AudioClip::kFrequency + carry_;
  lastClock_ = now;
  // The tolerance absorbs the clock's rounding (1/60 s is not a binary fraction), and snapping a
  // tiny remainder to 0 keeps it from adding up over hours of whole-sample frames.
  double whole = std::floor(owed + 1e-6);
  carry_ = owed - whole;
  if (std::abs(carry_) < 1e-6) carry_ = 0;
  const auto frames = static_cast<int64_t>(std::max(whole, 0.0));
  if (!output_->wantsSamples()) {
    advance(frames);
    renderedFrames_ += frames;
    return;
  }
  for (int64_t left = frames; left > 0;) {
    int64_t n = std::min(left, kChunkFrames);
    std::span<float> chunk(scratch_.data(), static_cast<size_t>(n * AudioClip::kChannels));
    mix(chunk);
    output_->write(chunk);
    renderedFrames_ += n;
    left -= n;
  }
}

void AudioMixer::mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  const auto frames = static_cast<int64_t>(out.size() / AudioClip::kChannels);
  SourceList& list = Sources();
  std::lock_guard lock(list.mutex);
  if (listenerPaused_) return;
  // A device cannot wait for a streamed clip's decoding; the game clock waits, so that its
  // output is the same however the decoding thread was scheduled.
  const bool wait = !output_->pullsSamples();
  for (AudioSource* source : list.sources) detail::MixVoice(source->voice_, out.data(), frames, wait);
  advancedFrames_ += frames;
}

void AudioMixer::advance(int64_t frames) {
  SourceList& list = Sources();
  std::lock_guard lock(list.mutex);
  if (listenerPaused_ || frames <= 0) return;
  for (AudioSource* source : list.sources) detail::MixVoice(source->voice_, nullptr, frames);
  advancedFrames_ += frames;
}

void AudioMixer::exchange(bool endOfFrame) {
  // A device mixes on its own thread, as far as its clock goes between two exchanges: a
  // recording keeps how far, and its replay moves the sources as far at the same exchange.
  if (Replay::audioFromRecording()) advance(Replay::RecordedAudioAdvance(endOfFrame));
  SourceList& list = Sources();
  std::lock_guard lock(list.mutex);
  if (output_->pullsSamples()) Replay::NoteAudioAdvance(endOfFrame, advancedFrames_ - exchangedAt_);
  // What game code saw this frame was the state as of the last exchange; a device may have
  // mixed since. Edits are applied as of that moment: a voice the game set playing has been
  // playing for `since` frames. That keeps every source the game started, resumed or moved in
  // one frame in step with the ones it left alone.
  const int64_t since = advancedFrames_ - exchangedAt_;
  for (AudioSource* source : list.sources) {
    detail::Voice& voice = source->voice_;
    if (voice.clip != source->clip) voice.clip = source->clip;
    const float volume = source->volume;
    voice.gain = source->mute || !(volume > 0) ? 0.0f : std::min(volume, 1.0f);
    voice.loop = source->loop;
    voice.fade = std::max(0, source->fadeSamples);
    const bool edited = source->transportEdited_;
    if (edited) {
      detail::SetTransport(voice, source->state_,
                           source->position_ + (source->state_ == PlayState::Playing ? since : 0));
      source->transportEdited_ = false;
    }
    detail::Settle(voice);
    if (edited) detail::PrefetchVoice(voice);
    source->state_ = voice.state;
    source->position_ = voice.position;
  }
  // The engine's pause (the player's, or the window out of focus) holds the music with the world.
  listenerPaused_ = AudioListener::pause || engine_.paused();
  exchangedAt_ = advancedFrames_;
}

}  // namespace engine
