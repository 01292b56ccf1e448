#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/platform/ReplayFile.h"

namespace engine {

/// Records a run's frames to a replay file, or plays one back: each frame's time step, the
/// input the event system and the joysticks took, pauses, the screen's size, and the frames on
/// which downloads and decodes were taken over. The engine, the input and the modules that
/// finish outside work call the hooks below; hosts ask NextStep() for each frame's step while
/// playing. A process does at most one of the two, set up before its first frame.
class Replay {
 public:
  /// Starts writing `path` with `header` (which gets "format", "version" and "build" added).
  /// False with `error` when the file cannot be written.
  static bool StartRecording(const std::string& path, nlohmann::json header, std::string& error);
  /// Reads and checks `path` whole; false with `error` saying what is wrong with it.
  static bool Load(const std::string& path, ReplayData& out, std::string& error);
  /// Plays `data` back from the next frame on, at the screen size its header gives.
  static void StartPlayback(ReplayData data);
  /// Writes the end of a recording and closes it; ends a playback. Idempotent.
  static void Finish();
  /// Recording: the file as it would read if the run ended now (the frames recorded so far and
  /// an end record), for a host that hands the player a copy while the run goes on. False with
  /// `error` when nothing is being recorded or the file cannot be read back.
  static bool Snapshot(std::string& out, std::string& error);

  [[nodiscard]] static bool recording() noexcept;
  [[nodiscard]] static bool playing() noexcept;
  /// The header of the replay being played (null when none).
  [[nodiscard]] static const nlohmann::json& header() noexcept;
  /// Frames played back so far and in all.
  [[nodiscard]] static uint64_t framesPlayed() noexcept;
  [[nodiscard]] static uint64_t framesTotal() noexcept;

  /// This build's identity: the version, the source revision (with a digest of uncommitted
  /// changes) and the kind of build. Two builds with the same one play the same frames alike.
  [[nodiscard]] static const std::string& BuildIdentity();

  // ---- hosts
  struct Step {
    double dt = 0;
    int frames = 1;  // how many frames of the frame count it stands for
  };
  /// Playing: the next frame's time step, or nothing when the recording has no more frames.
  [[nodiscard]] static std::optional<Step> NextStep();
  /// Playing: the completions recorded for the frame NextStep() hands out next, for a host that
  /// cannot wait inside a frame (a page) and holds the frame back until their work has ended.
  [[nodiscard]] static const ReplayCompletion* DueNextFrame(uint32_t& count);

  // ---- the engine
  /// Before the frame's clock moves.
  static void FrameStarting(double unscaledDt, int frameSteps);
  /// After the clock moved, before the modules' input and polling.
  static void FrameStarted();
  /// After the modules' end of frame.
  static void FrameEnded();
  /// The host paused or resumed the application. Playing, the host's own changes are dropped
  /// (the recorded ones are applied instead), but for the one a frame's recorded focus news
  /// made, which applies where the engine reads them; returns whether this one applies.
  static bool PauseChanged(bool paused, bool inFrame);
  /// The recorded pause changes of this frame apply through this (set by the engine).
  static void SetPauseHandler(void (*apply)(bool paused));

  // ---- the audio mixer
  /// Whether the replay's sources move as the recorded run's device played them.
  [[nodiscard]] static bool audioFromRecording() noexcept;
  /// Recording: how many sample frames a device played up to this exchange.
  static void NoteAudioAdvance(bool endOfFrame, int64_t sampleFrames);
  /// Playing: the sample frames the recorded device played up to this exchange.
  [[nodiscard]] static int64_t RecordedAudioAdvance(bool endOfFrame);

  // ---- the input (Input::TakeEvents)
  /// Recording: notes the frame's input. Playing: replaces it with the recorded one.
  static void TakeInput(Input::Frame& frame);

  // ---- modules that take over outside work
  /// Recording: notes that work `id` of `channel` completed in this frame; always true.
  /// Playing: whether it was recorded as completed in this frame or an earlier one.
  static bool MayComplete(ReplayChannel channel, uint32_t id);
  /// Playing: the completions recorded in this frame, for modules that must wait for theirs.
  /// `count` is set to their number.
  [[nodiscard]] static const ReplayCompletion* DueThisFrame(uint32_t& count);
  /// The id the next piece of outside work of `channel` gets: work is numbered in the order it
  /// starts, the same in the recorded run and its replay.
  [[nodiscard]] static uint32_t NextId(ReplayChannel channel);
  /// For work whose end is not a module's to hold back (a moment of the wall clock): recording,
  /// notes `liveDone` when true; playing, whether it was recorded as done by this frame;
  /// otherwise `liveDone`.
  [[nodiscard]] static bool Settle(ReplayChannel channel, uint32_t id, bool liveDone);
};

}  // namespace engine
