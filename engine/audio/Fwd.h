/*
 * Forward declarations of the audio classes, letting headers name them without including their
 * definitions.
 */
#pragma once

namespace engine {
class AudioClip;
class AudioClipLoad;
class AudioClipLoader;
class AudioSource;
class AudioListener;
class AudioMixer;
class AudioOutput;
class NullAudioOutput;
class WavFileOutput;
class SdlAudioOutput;
}  // namespace engine
