#pragma once
// A replay file: what a run needs to be played again, frame by frame.
//
// Layout (version 1):
//   - One line of JSON, the header, ending in '\n' (at most kMaxHeaderBytes). It always has
//     "format": "sharkarena-replay", "version": 1 and "build" (the identity of the build that
//     wrote it); the rest (seed, flags, settings) is the writer's, read by the app.
//   - Then binary records, little-endian, each one tag byte and a fixed or counted body:
//       'F' f64 dt        a frame begins, its unscaled time step in seconds (0 < dt <= 10)
//       'f'               a frame begins, with the time step of the frame before
//       'N' u16 n         the frame stands for n frames of the frame count (2 to 65535): a
//                         headless host slept through a wait before it
//       'z' u8 paused     the application was paused (1) or resumed (0) before the frame's clock moved
//       'Z' u8 paused     the same, during the frame
//       'S' u16 w u16 h   the screen's size in pixels from this frame on (64 to 8192)
//       'P' u8 type i32 id f32 x f32 y   a pointer went down (0), moved (1) or up (2)
//       'K' u8 key u8 down               a key went down (1) or up (0)
//       'T' u16 n, n bytes               typed text, UTF-8, 1 to 1024 bytes
//       'J' f32 x f32 y                  the direction keys, a pad or the bot gave the joysticks
//       'j'                              the same direction as the last 'J' (the bot re-aims
//                                        a few times a second and gives it every frame)
//       'D' u8 channel u32 id            outside work completed in this frame (1: a web
//                                        transfer, 2: a clip decode, 3: a wait for a moment of
//                                        the wall clock), numbered in the order each started
//       'a' u32 n / 'A' u32 n            the audio device played n sample frames up to the
//                                        exchange before ('a') or after ('A') the frame's work
//       'X' u8 kind u16 n, n bytes       the page's text box over a text field took the focus
//                                        (0), holds the whole text that follows, UTF-8, 0 to
//                                        1024 bytes (1), or let the focus go (2; 0 and 2 carry
//                                        no text)
//       'W' u8 focused                   the window or page lost (0) or regained (1) the
//                                        player's attention
//       'E' u64 frames u32 crc           the end: the number of frames, and the CRC-32 of every
//                                        byte from the first record to this tag, itself excluded
//     Every record but 'E' belongs to the frame opened last; the first record opens a frame.
//     'X' and 'W' came after the first files were written: a file without them reads as before.
// A file is read whole and checked before anything plays: a damaged or cut-short file is
// refused with the offset and what was wrong there.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/platform/Input.h"

namespace engine {

/// What a replay keeps in step besides input: the frame on which work done outside the main
/// thread (or the process) was taken over, which a window's or a network's timing decides.
enum class ReplayChannel : uint8_t { Transfer = 1, ClipLoad = 2, WallClock = 3 };

struct ReplayCompletion {
  ReplayChannel channel = ReplayChannel::Transfer;
  uint32_t id = 0;
};

/// One recorded frame: its time step and indexes into ReplayData's lists.
struct ReplayFrame {
  double dt = 0;
  int frames = 1;           // frames of the frame count this one stands for (after a wait)
  int8_t pauseBefore = -1;  // -1: none, else 0 resumed / 1 paused
  int8_t pauseDuring = -1;
  int screenWidth = 0;  // 0: unchanged
  int screenHeight = 0;
  bool hasFeed = false;
  Vector2 feed;
  uint32_t firstPointer = 0, pointerCount = 0;
  uint32_t firstKey = 0, keyCount = 0;
  uint32_t firstText = 0, textCount = 0;
  uint32_t firstCompletion = 0, completionCount = 0;
  uint32_t firstFieldEdit = 0, fieldEditCount = 0;
  uint32_t firstFocusChange = 0, focusChangeCount = 0;
  uint32_t audioBefore = 0, audioAfter = 0;  // sample frames a device played (see 'a', 'A')
};

struct ReplayData {
  nlohmann::json header;
  std::vector<ReplayFrame> frames;
  std::vector<PointerEvent> pointers;
  std::vector<std::pair<KeyCode, bool>> keys;
  std::vector<std::string> texts;
  std::vector<uint32_t> textAt;  // for each text, how many of its frame's keys came first
  std::vector<ReplayCompletion> completions;
  std::vector<FieldEdit> fieldEdits;
  std::vector<bool> focusChanges;  // true: the focus came back
};

namespace replay_file {

inline constexpr std::string_view kFormat = "sharkarena-replay";
inline constexpr int kVersion = 1;
inline constexpr size_t kMaxHeaderBytes = size_t{1} << 20;
inline constexpr size_t kMaxTextBytes = 1024;
/// A day at 60 frames a second; more is not a match anyone plays.
inline constexpr uint64_t kMaxFrames = uint64_t{60} * 60 * 60 * 24;
inline constexpr double kMaxStepSeconds = 10;

/// Parses a whole file. On any fault returns false with `error` saying where and what.
bool Parse(std::string_view bytes, ReplayData& out, std::string& error);

/// The CRC-32 (IEEE) of `bytes`, continuing from `crc` (0 to start).
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

/// Appends records to `out`, in the layout above.
void PutFrame(std::string& out, double dt, bool sameAsBefore);
void PutFrameSteps(std::string& out, int frames);
void PutPause(std::string& out, bool beforeClock, bool paused);
void PutScreen(std::string& out, int width, int height);
void PutPointer(std::string& out, const PointerEvent& e);
void PutKey(std::string& out, KeyCode key, bool down);
void PutText(std::string& out, std::string_view utf8);
void PutFeed(std::string& out, Vector2 v, bool sameAsBefore);
void PutCompletion(std::string& out, ReplayCompletion c);
void PutAudio(std::string& out, bool afterWork, uint32_t sampleFrames);
/// A text longer than 1024 bytes is cut at the last whole character within them.
void PutFieldEdit(std::string& out, const FieldEdit& edit);
void PutFocus(std::string& out, bool focused);
/// The end record; `crc` covers the records before it.
void PutEnd(std::string& out, uint64_t frames, uint32_t crc);

}  // namespace replay_file

}  // namespace engine
