#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Fwd.h"
#include "engine/audio/Voice.h"
#include "engine/core/Component.h"

namespace engine {

/// Plays a clip through the mixer. Settings are plain fields, read by the mixer once a frame.
///
/// Position: counted in whole sample frames, and only the mixer moves it. time()/timeSamples()
/// report the position of the next sample the mixer takes from this source, as of its last pass
/// (the frame's start; on the game clock also right after each frame's rendering). Setting the
/// position and calling Play() makes that sample the first one heard.
///
/// Play/Pause/UnPause/Stop and position changes made in a frame reach the mixer together at its
/// end, applied as of the moment the positions were reported: if a device mixed in between, a
/// source set playing is moved on by what the others played meanwhile. So a source started at
/// another's reported position plays in step with it to the sample, and sources paused or
/// resumed in one frame stay in step.
class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  /// 0 (silent) to 1 (the clip as decoded); values outside are clamped when mixed.
  float volume = 1;
  bool loop = false;
  /// Silences the source; it keeps playing and advancing.
  bool mute = false;
  /// Output frames over which a start, pause, stop or move fades in and out (0: cut at once).
  /// The fades only shape the sound: positions stay exact, so sources joined in step stay so.
  int fadeSamples = 0;

  AudioSource();
  ~AudioSource() override;

  /// Starts playing from the current position: 0 for a new or stopped source, where Pause()
  /// left it, or what time/timeSamples were set to. Does nothing if it is playing already, has
  /// no clip, or its object is inactive.
  void Play();
  /// Stops advancing and keeps the position; UnPause() or Play() go on from there.
  void Pause();
  /// Goes on after Pause(); does nothing unless paused.
  void UnPause();
  /// Stops and goes back to the clip's start. Disabling the component or deactivating its
  /// object stops it too.
  void Stop();
  /// Playing and not paused. A clip that ended without loop reads stopped (and at 0) from the
  /// first mixer pass after its end. AudioListener::pause does not change it.
  [[nodiscard]] bool isPlaying() const noexcept { return state_ == detail::PlayState::Playing; }

  /// The position in seconds. Converting to and from float seconds rounds to the nearest sample,
  /// so setting a position read from time() is sample-exact for clips shorter than 256 s (where
  /// a float's step grows past half a sample); use timeSamples for longer ones.
  [[nodiscard]] float time() const noexcept;
  void setTime(float seconds);
  /// The position in sample frames.
  [[nodiscard]] int64_t timeSamples() const noexcept { return position_; }
  /// Negative values count as 0. A position past the clip's end wraps when looping and ends
  /// playback otherwise.
  void setTimeSamples(int64_t samples);

 protected:
  void onDisable() override;

 private:
  friend class AudioMixer;

  void editTransport(detail::PlayState state, int64_t position);

  // Main thread: the transport as of the mixer's last exchange, with the edits made since.
  detail::PlayState state_ = detail::PlayState::Stopped;
  int64_t position_ = 0;
  bool transportEdited_ = false;
  // The mixer's side, touched only under its lock (a device output mixes on its own thread).
  detail::Voice voice_;
};

}  // namespace engine
