/*
 * Records a run to a file frame by frame, or plays a loaded one back by putting its steps, input,
 * screen sizes, pauses and completions in place of the live ones. While recording, FrameStarting
 * begins a buffer, the calls during the frame append records to it, and FrameEnded writes it out.
 * While playing, FrameStarting moves on to the frame that NextStep showed, and the calls after it
 * answer from that frame. Both sides share one process-wide state, and Finish ends whichever is in
 * use.
 */
#include "engine/platform/Replay.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "generated/BuildIdentity.h"

namespace engine {

namespace {

struct Recorder {
  // Null when nothing is recorded; this is what recording() and the recording branches test.
  std::FILE* file = nullptr;
  std::string path;
  std::string frame;  // the records of the frame being recorded
  // Runs over the frame records alone: the header line is written without going through WriteOut.
  uint32_t crc = 0;
  uint64_t frames = 0;
  // Negative, so that the first frame's step does not pass for a repeat of an earlier one.
  double lastDt = -1;
  int screenWidth = 0, screenHeight = 0;
  std::optional<bool> pauseBefore;  // a change made between frames, recorded with the next one
  std::optional<Vector2> lastFeed;
  bool failed = false;
};

struct Player {
  bool active = false;
  ReplayData data;
  size_t next = 0;     // the frame NextStep hands out next
  size_t current = 0;  // the frame being played (valid once started)
  bool started = false;
  bool audioFromDevice = false;  // the recorded run was heard through a device
};

struct ReplayState {
  Recorder rec;
  Player play;
  void (*applyPause)(bool) = nullptr;
  bool inFrame = false;
  std::array<uint32_t, 4> nextIds{};  // per channel
};

ReplayState& S() {
  static ReplayState s;
  return s;
}

// The recorded frame being played, or null when there is no playback or its first FrameStarting
// has not come yet. Callers take null as "nothing recorded to apply".
const ReplayFrame* CurrentFrame() {
  Player& p = S().play;
  if (!p.active || !p.started || p.current >= p.data.frames.size()) return nullptr;
  return &p.data.frames[p.current];
}

void WriteOut(Recorder& r, std::string_view bytes) {
  if (!r.file || r.failed) return;
  r.crc = replay_file::Crc32(bytes, r.crc);
  if (std::fwrite(bytes.data(), 1, bytes.size(), r.file) != bytes.size()) {
    // From here on later frames are dropped without another message. The file stays open until
    // Finish, which then leaves out the end record.
    r.failed = true;
    Log::Error(fmt::format("--record: cannot write {}: {}; the recording stops here", r.path,
                           std::generic_category().message(errno)));
  }
}

}  // namespace

const std::string& Replay::BuildIdentity() {
  static const std::string identity = SHARK_BUILD_IDENTITY;
  return identity;
}

bool Replay::StartRecording(const std::string& path, nlohmann::json header, std::string& error) {
  Recorder& r = S().rec;
  r = Recorder{};
  r.file = std::fopen(path.c_str(), "wb");
  if (!r.file) {
    error = std::generic_category().message(errno);
    return false;
  }
  r.path = path;
  nlohmann::json full = {{"format", replay_file::kFormat}, {"version", replay_file::kVersion}, {"build", BuildIdentity()}};
  // The caller's entries are copied last, so one named "format", "version" or "build" replaces the
  // value set above.
  for (auto& [key, value] : header.items()) full[key] = value;
  std::string line = full.dump() + "\n";
  if (std::fwrite(line.data(), 1, line.size(), r.file) != line.size()) {
    error = std::generic_category().message(errno);
    std::fclose(r.file);
    r.file = nullptr;
    return false;
  }
  // The size to compare with at each frame's end: FrameEnded writes a screen record only when it
  // differs.
  r.screenWidth = Screen::width();
  r.screenHeight = Screen::height();
  r.frame.reserve(4096);
  return true;
}

bool Replay::Load(const std::string& path, ReplayData& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the file";
    return false;
  }
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  return replay_file::Parse(bytes, out, error);
}

void Replay::StartPlayback(ReplayData data) {
  Player& p = S().play;
  p = Player{};
  p.data = std::move(data);
  p.active = true;
  p.audioFromDevice = p.data.header.value("audio", std::string()) == "device";
  const nlohmann::json& screen = p.data.header.value("screen", nlohmann::json());
  if (screen.is_array() && screen.size() == 2 && screen[0].is_number_integer() && screen[1].is_number_integer()) {
    const int w = screen[0].get<int>(), h = screen[1].get<int>();
    // A recorded size with either side outside 64 to 8192 is ignored, and the screen keeps the
    // size it has.
    if (w >= 64 && h >= 64 && w <= 8192 && h <= 8192) Screen::Replace(w, h);
  }
  // Held until Finish lets go. Size changes during the playback come from the recorded frames,
  // through FrameStarted.
  Screen::Hold(true);
}

void Replay::Finish() {
  ReplayState& s = S();
  if (s.rec.file) {
    std::string end;
    replay_file::PutEnd(end, s.rec.frames, s.rec.crc);
    if (!s.rec.failed && std::fwrite(end.data(), 1, end.size(), s.rec.file) != end.size()) {
      Log::Error(fmt::format("--record: cannot write {}: {}", s.rec.path, std::generic_category().message(errno)));
    }
    // Closing flushes what stdio still buffers, so a full disk may show only here. After an
    // earlier failure the message has already been logged.
    if (std::fclose(s.rec.file) != 0 && !s.rec.failed) {
      Log::Error(fmt::format("--record: cannot write {}: {}", s.rec.path, std::generic_category().message(errno)));
    }
    s.rec.file = nullptr;
  }
  if (s.play.active) Screen::Hold(false);
  // Only the flag is cleared: the data and the position stay, so framesPlayed and framesTotal
  // still answer after the end.
  s.play.active = false;
}

bool Replay::Snapshot(std::string& out, std::string& error) {
  Recorder& r = S().rec;
  if (!r.file) {
    error = "nothing is being recorded";
    return false;
  }
  if (r.failed) {
    error = "the recording stopped at a write error";
    return false;
  }
  // The frames written so far are whole: the one under way is written at its end.
  if (std::fflush(r.file) != 0) {
    error = std::generic_category().message(errno);
    return false;
  }
  std::ifstream in(r.path, std::ios::binary);
  if (in) out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    error = "cannot read the recording back";
    return false;
  }
  // The end record goes on the copy alone. The file itself gets its own in Finish, so recording
  // carries on and a later snapshot can be taken.
  replay_file::PutEnd(out, r.frames, r.crc);
  return true;
}

bool Replay::recording() noexcept { return S().rec.file != nullptr; }

bool Replay::audioFromRecording() noexcept { return S().play.active && S().play.audioFromDevice; }

void Replay::NoteAudioAdvance(bool endOfFrame, int64_t sampleFrames) {
  ReplayState& s = S();
  if (!s.rec.file || !s.inFrame || sampleFrames <= 0) return;
  // Capped before the cast, so a huge advance cannot wrap around in 32 bits.
  replay_file::PutAudio(s.rec.frame, endOfFrame, static_cast<uint32_t>(std::min<int64_t>(sampleFrames, 441000)));
}

int64_t Replay::RecordedAudioAdvance(bool endOfFrame) {
  const ReplayFrame* f = CurrentFrame();
  if (!f) return 0;
  return endOfFrame ? f->audioAfter : f->audioBefore;
}
bool Replay::playing() noexcept { return S().play.active; }

const nlohmann::json& Replay::header() noexcept {
  static const nlohmann::json none;
  return S().play.active ? S().play.data.header : none;
}

// Counts the frame under way: during the first one `current` is 0 and this gives 1.
uint64_t Replay::framesPlayed() noexcept { return S().play.started ? S().play.current + 1 : 0; }
uint64_t Replay::framesTotal() noexcept { return S().play.data.frames.size(); }

// Looks ahead without moving: repeated calls give the same step until FrameStarting takes the
// frame. Empty once every recorded frame has been handed out.
std::optional<Replay::Step> Replay::NextStep() {
  Player& p = S().play;
  if (!p.active || p.next >= p.data.frames.size()) return std::nullopt;
  return Step{p.data.frames[p.next].dt, p.data.frames[p.next].frames};
}

// The completions of the frame that NextStep shows, for use before FrameStarting; DueThisFrame
// gives the same ones afterwards. Go by `count`, since the pointer may be non-null when it is 0.
// It points into the loaded data, so it is valid only until another playback replaces that.
const ReplayCompletion* Replay::DueNextFrame(uint32_t& count) {
  count = 0;
  const Player& p = S().play;
  if (!p.active || p.next >= p.data.frames.size()) return nullptr;
  const ReplayFrame& f = p.data.frames[p.next];
  count = f.completionCount;
  return p.data.completions.data() + f.firstCompletion;
}

// Ids are bare call counts, 0, 1, 2 and so on within each channel. A replay finds the right
// completion only if it asks for ids in the same order per channel as the recorded run did.
uint32_t Replay::NextId(ReplayChannel channel) {
  uint32_t& next = S().nextIds[static_cast<size_t>(channel)];
  return next++;
}

// Playing, the recording alone decides and `liveDone` is ignored, so work that finishes early or
// late on this machine still lands in a recorded frame. Recording, MayComplete is called just to
// write the record. That happens on each call with `liveDone` true, so a caller should stop asking
// once it has its answer.
bool Replay::Settle(ReplayChannel channel, uint32_t id, bool liveDone) {
  if (S().play.active) return MayComplete(channel, id);
  if (liveDone && S().rec.file) (void)MayComplete(channel, id);
  return liveDone;
}

void Replay::SetPauseHandler(void (*apply)(bool)) { S().applyPause = apply; }

void Replay::FrameStarting(double unscaledDt, int frameSteps) {
  ReplayState& s = S();
  s.inFrame = true;
  if (s.rec.file) {
    Recorder& r = s.rec;
    r.frame.clear();
    replay_file::PutFrame(r.frame, unscaledDt, unscaledDt == r.lastDt);
    // A frame of one step gets no record; larger counts are capped at 65535.
    if (frameSteps > 1) replay_file::PutFrameSteps(r.frame, std::min(frameSteps, 65535));
    r.lastDt = unscaledDt;
    if (r.pauseBefore) replay_file::PutPause(r.frame, true, *r.pauseBefore);
    r.pauseBefore.reset();
    return;
  }
  Player& p = s.play;
  if (!p.active || p.next >= p.data.frames.size()) return;
  // `current` takes the old `next`: the first call plays frame 0 and leaves `next` at 1.
  p.current = p.next++;
  p.started = true;
  const ReplayFrame& f = p.data.frames[p.current];
  // Negative means no pause record; otherwise 1 pauses and 0 resumes.
  if (f.pauseBefore >= 0 && s.applyPause) s.applyPause(f.pauseBefore == 1);
}

// Must follow FrameStarting, which picks the frame read here. A screen width of 0 means the size
// did not change.
void Replay::FrameStarted() {
  const ReplayFrame* f = CurrentFrame();
  if (!f) return;
  if (f->screenWidth > 0) Screen::Replace(f->screenWidth, f->screenHeight);
  // A frame that took focus news paused or resumed where the engine read them, after the
  // frame's input: PauseChanged lets that one through. Others apply here, before the input.
  if (f->pauseDuring >= 0 && f->focusChangeCount == 0 && S().applyPause) S().applyPause(f->pauseDuring == 1);
}

void Replay::FrameEnded() {
  ReplayState& s = S();
  s.inFrame = false;
  Recorder& r = s.rec;
  if (!r.file) return;
  if (Screen::width() != r.screenWidth || Screen::height() != r.screenHeight) {
    // Applied at the start of the frame when played: nothing reads the size before the host
    // sets it in its input step.
    r.screenWidth = Screen::width();
    r.screenHeight = Screen::height();
    replay_file::PutScreen(r.frame, r.screenWidth, r.screenHeight);
  }
  // The frame goes out in one piece and is counted right after, so a Snapshot taken in mid-frame
  // finds whole frames with a count and checksum that match them.
  WriteOut(r, r.frame);
  ++r.frames;
}

// Returns whether the change may take effect. In playback that holds only inside a frame that has
// focus news and a recorded pause of the same value; other changes are refused, because the
// recorded ones are applied through the pause handler.
bool Replay::PauseChanged(bool paused, bool inFrame) {
  ReplayState& s = S();
  if (s.play.active) {
    const ReplayFrame* f = CurrentFrame();
    return inFrame && s.inFrame && f && f->focusChangeCount > 0 && f->pauseDuring == (paused ? 1 : 0);
  }
  if (s.rec.file) {
    if (inFrame && s.inFrame) {
      replay_file::PutPause(s.rec.frame, false, paused);
    } else {
      // The next FrameStarting clears the frame buffer, so a record put there now would be lost.
      // The change waits here instead, and a later one before that frame replaces it.
      s.rec.pauseBefore = paused;
    }
  }
  return true;
}

void Replay::TakeInput(Input::Frame& frame) {
  std::optional<Vector2>& feed = frame.joystickFeed;
  ReplayState& s = S();
  if (s.rec.file) {
    std::string& out = s.rec.frame;
    for (const PointerEvent& e : frame.pointers) replay_file::PutPointer(out, e);
    // Keys and texts in the order they came: "Yo", Backspace, "u" is not "You", Backspace.
    size_t text = 0;
    // `k` runs one past the last key so that texts typed after it are written too. With textAt {0,
    // 1} and one key, k = 0 writes "Yo" and then Backspace, and k = 1 writes "u". A text without a
    // textAt entry goes after all the keys.
    for (size_t k = 0; k <= frame.keys.size(); ++k) {
      for (; text < frame.texts.size() && (text < frame.textAt.size() ? frame.textAt[text] <= k : k == frame.keys.size());
           ++text) {
        replay_file::PutText(out, frame.texts[text]);
      }
      if (k < frame.keys.size()) replay_file::PutKey(out, frame.keys[k].first, frame.keys[k].second);
    }
    for (const FieldEdit& e : frame.fieldEdits) replay_file::PutFieldEdit(out, e);
    for (bool focused : frame.focusChanges) replay_file::PutFocus(out, focused);
    if (feed) {
      replay_file::PutFeed(out, *feed, s.rec.lastFeed && *s.rec.lastFeed == *feed);
      // Kept across frames that have no feed, so a repeat is judged against the last direction
      // recorded, however long ago.
      s.rec.lastFeed = feed;
    }
    return;
  }
  if (!s.play.active) return;
  // The live input of a window showing a replay is not the player's: it is dropped.
  frame.pointers.clear();
  frame.keys.clear();
  frame.texts.clear();
  frame.textAt.clear();
  frame.fieldEdits.clear();
  frame.focusChanges.clear();
  feed.reset();
  const ReplayFrame* f = CurrentFrame();
  if (!f) return;
  const ReplayData& d = s.play.data;
  for (uint32_t i = 0; i < f->pointerCount; ++i) frame.pointers.push_back(d.pointers[f->firstPointer + i]);
  for (uint32_t i = 0; i < f->keyCount; ++i) frame.keys.push_back(d.keys[f->firstKey + i]);
  for (uint32_t i = 0; i < f->textCount; ++i) {
    frame.texts.push_back(d.texts[f->firstText + i]);
    frame.textAt.push_back(d.textAt[f->firstText + i]);
  }
  for (uint32_t i = 0; i < f->fieldEditCount; ++i) frame.fieldEdits.push_back(d.fieldEdits[f->firstFieldEdit + i]);
  // The engine sees the focus news as the recorded run did; the pauses they caused come from
  // the pause records (PauseChanged drops the engine's own while playing).
  for (uint32_t i = 0; i < f->focusChangeCount; ++i) frame.focusChanges.push_back(d.focusChanges[f->firstFocusChange + i]);
  if (f->hasFeed) feed = f->feed;
}

bool Replay::MayComplete(ReplayChannel channel, uint32_t id) {
  ReplayState& s = S();
  if (s.rec.file) {
    replay_file::PutCompletion(s.rec.frame, {channel, id});
    return true;
  }
  if (!s.play.active) return true;
  const ReplayFrame* f = CurrentFrame();
  if (!f) return false;  // past the recording's end: nothing more is taken over
  const ReplayData& d = s.play.data;
  // Searches from the first completion of the recording up to this frame's last, not just this
  // frame's: with firstCompletion 5 and a count of 2 it covers 0 to 6. Work asked about later than
  // in the recorded run is therefore still found complete.
  for (uint32_t i = 0; i < f->firstCompletion + f->completionCount; ++i) {
    if (d.completions[i].channel == channel && d.completions[i].id == id) return true;
  }
  return false;
}

const ReplayCompletion* Replay::DueThisFrame(uint32_t& count) {
  count = 0;
  const ReplayFrame* f = CurrentFrame();
  if (!f) return nullptr;
  count = f->completionCount;
  return S().play.data.completions.data() + f->firstCompletion;
}

}  // namespace engine
