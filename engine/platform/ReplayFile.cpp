/*
 * Turns replay records into bytes and back. Each Put function appends one record to the caller's
 * string, and Parse checks a whole file and spreads its records over the flat lists of ReplayData.
 * The writers keep no state, so the caller must open a frame before the records that belong to it
 * and decide when the short forms 'f' and 'j' may stand in for an earlier value. Parse notes each
 * list's length when a frame opens, then appends to the lists and raises that frame's counts. It
 * returns true only at a matching end record, so after a failure `out` may be partly filled.
 */
#include "engine/platform/ReplayFile.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/prefs/PrefsFile.h"

namespace engine::replay_file {

namespace {

// Put and Reader::get copy raw memory without swapping bytes, so a big-endian build would misread
// files written elsewhere.
static_assert(std::endian::native == std::endian::little, "replay records are stored little-endian as in memory");

// The argument's type fixes the field's width in the file, so callers cast to the exact type the
// layout names; an int passed for a u16 would shift everything after it.
template <class T>
void Put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// Reads the records after the header, keeping the offset for error messages.
class Reader {
 public:
  // `base` is where `bytes` begins in the file: offset() counts from the file's start for
  // messages, pos() from the first record for the checksum.
  Reader(std::string_view bytes, size_t base) : bytes_(bytes), base_(base) {}

  [[nodiscard]] bool atEnd() const { return pos_ >= bytes_.size(); }
  [[nodiscard]] size_t offset() const { return base_ + pos_; }
  [[nodiscard]] size_t pos() const { return pos_; }

  template <class T>
  bool get(T& value) {
    // pos_ moves only after this test, so it never passes the size and the subtraction cannot
    // wrap. On failure neither `value` nor the position changes.
    if (bytes_.size() - pos_ < sizeof(T)) return false;
    std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  // `out` points into the parsed bytes and lives only as long as they do, so Parse copies it
  // before keeping it. Taking 0 bytes succeeds, even at the end.
  bool take(size_t n, std::string_view& out) {
    if (bytes_.size() - pos_ < n) return false;
    out = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t base_;
  size_t pos_ = 0;
};

// The bound also keeps sums of squares far from overflow: two values just under 1e7 give about
// 2e14.
bool Finite(float v) { return std::isfinite(v) && std::abs(v) < 1e7f; }

}  // namespace

// The register is inverted on entry and on return, so a former result passed as `crc` picks up
// where it stopped: Crc32(b, Crc32(a)) is the checksum of a followed by b. Empty input returns
// `crc` unchanged.
uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  // Filled once, on the first call. Entry i is the result of eight single-bit steps on byte i,
  // which lets the loop below take a whole byte per lookup.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (char ch : bytes) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

// `sameAsBefore` must mean the identical double, as the reader reuses the last one bit for bit;
// `dt` is then ignored. The first frame needs the full form.
void PutFrame(std::string& out, double dt, bool sameAsBefore) {
  if (sameAsBefore) {
    out += 'f';
    return;
  }
  out += 'F';
  Put(out, dt);
}

// Takes 2 to 65535: Parse refuses less and the field holds no more. An ordinary frame needs no
// such record, since ReplayFrame::frames starts at 1.
void PutFrameSteps(std::string& out, int frames) {
  out += 'N';
  Put(out, static_cast<uint16_t>(frames));
}

void PutPause(std::string& out, bool beforeClock, bool paused) {
  out += beforeClock ? 'z' : 'Z';
  Put<uint8_t>(out, paused ? 1 : 0);
}

// Nothing is checked here, but Parse refuses the whole file if a side is outside 64 to 8192.
void PutScreen(std::string& out, int width, int height) {
  out += 'S';
  Put(out, static_cast<uint16_t>(width));
  Put(out, static_cast<uint16_t>(height));
}

void PutPointer(std::string& out, const PointerEvent& e) {
  out += 'P';
  Put(out, static_cast<uint8_t>(e.type));
  Put(out, static_cast<int32_t>(e.id));
  Put(out, e.position.x);
  Put(out, e.position.y);
}

// Keys are stored by their number, so renumbering KeyCode changes what existing files mean.
void PutKey(std::string& out, KeyCode key, bool down) {
  out += 'K';
  Put(out, static_cast<uint8_t>(key));
  Put<uint8_t>(out, down ? 1 : 0);
}

// Not for empty text: Parse refuses a 'T' of 0 bytes.
void PutText(std::string& out, std::string_view utf8) {
  utf8 = utf8.substr(0, kMaxTextBytes);  // longer pastes are cut where a record ends
  out += 'T';
  Put(out, static_cast<uint16_t>(utf8.size()));
  out.append(utf8);
}

void PutFeed(std::string& out, Vector2 v, bool sameAsBefore) {
  if (sameAsBefore) {
    out += 'j';
    return;
  }
  out += 'J';
  Put(out, v.x);
  Put(out, v.y);
}

void PutCompletion(std::string& out, ReplayCompletion c) {
  out += 'D';
  Put(out, static_cast<uint8_t>(c.channel));
  Put(out, c.id);
}

void PutAudio(std::string& out, bool afterWork, uint32_t sampleFrames) {
  out += afterWork ? 'A' : 'a';
  Put(out, sampleFrames);
}

// For kinds other than Text the view stays empty and a length of 0 is written, which Parse insists
// on.
void PutFieldEdit(std::string& out, const FieldEdit& edit) {
  std::string_view text;
  if (edit.kind == FieldEdit::Kind::Text) {
    text = edit.text;
    if (text.size() > kMaxTextBytes) {
      // text[cut] is the first byte dropped. While it is a continuation byte, its character began
      // earlier, so the cut steps back to that character's first byte: with a three-byte character
      // at 1022 to 1024, cut goes 1024, 1023, 1022 and 1022 bytes are kept.
      size_t cut = kMaxTextBytes;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
      text = text.substr(0, cut);
    }
  }
  out += 'X';
  Put(out, static_cast<uint8_t>(edit.kind));
  Put(out, static_cast<uint16_t>(text.size()));
  out.append(text);
}

void PutFocus(std::string& out, bool focused) {
  out += 'W';
  Put<uint8_t>(out, focused ? 1 : 0);
}

void PutEnd(std::string& out, uint64_t frames, uint32_t crc) {
  out += 'E';
  Put(out, frames);
  Put(out, crc);
}

bool Parse(std::string_view bytes, ReplayData& out, std::string& error) {
  out = ReplayData{};
  // Looking only at the first kMaxHeaderBytes keeps a large file of another kind from being
  // searched to its end. A shorter file was searched whole, hence the two messages.
  const size_t newline = bytes.substr(0, kMaxHeaderBytes).find('\n');
  if (newline == std::string_view::npos) {
    error = bytes.size() < kMaxHeaderBytes ? "no header line: the file is cut short or is not a replay"
                                           : "no header line in its first MiB: not a replay";
    return false;
  }
  // With exceptions off, malformed JSON yields a discarded value, which is not an object either,
  // so one test catches both.
  out.header = nlohmann::json::parse(bytes.substr(0, newline), nullptr, false);
  if (!out.header.is_object()) {
    error = "the header is not a JSON object: not a replay, or a damaged one";
    return false;
  }
  const auto format = out.header.find("format");
  if (format == out.header.end() || !format->is_string() || *format != kFormat) {
    error = "the header does not name the format \"sharkarena-replay\": not a replay";
    return false;
  }
  const auto version = out.header.find("version");
  if (version == out.header.end() || !version->is_number_integer()) {
    error = "the header has no version";
    return false;
  }
  if (*version != kVersion) {
    error = fmt::format("version {} of the format; this build reads version {}", version->dump(), kVersion);
    return false;
  }
  const auto build = out.header.find("build");
  // The build only has to be named; it is not compared with the running one here.
  if (build == out.header.end() || !build->is_string()) {
    error = "the header does not say which build wrote it";
    return false;
  }

  const std::string_view records = bytes.substr(newline + 1);
  Reader in(records, newline + 1);
  // Points into out.frames, which may move its elements as it grows, so it is set again after
  // every push_back.
  ReplayFrame* frame = nullptr;
  // Negative means no frame yet, as accepted steps are above 0.
  double lastDt = -1;
  std::optional<Vector2> lastFeed;
  auto fail = [&](size_t at, std::string_view what) {
    error = fmt::format("byte {}: {}", at, what);
    return false;
  };
  constexpr std::string_view kCut = "the file ends inside a record: it was cut short";
  while (true) {
    // Taken before the tag is read, so that most errors name the start of the faulty record.
    const size_t at = in.offset();
    char tag = 0;
    if (!in.get(tag)) {
      return fail(at, out.frames.empty() ? "no frames: the file was cut short" : "no end record: the file was cut short");
    }
    if (tag == 'E') {
      // The tag has been read, so pos() - 1 leaves it out. This must come before the two reads
      // below, which move the position.
      const uint32_t computed = Crc32(records.substr(0, in.pos() - 1));
      uint64_t frames = 0;
      uint32_t crc = 0;
      if (!in.get(frames) || !in.get(crc)) return fail(at, kCut);
      if (frames != out.frames.size()) {
        return fail(at, fmt::format("the end record counts {} frames, the file holds {}", frames, out.frames.size()));
      }
      if (crc != computed) return fail(at, "the frames' checksum does not match: the file is damaged");
      if (!in.atEnd()) return fail(in.offset(), "bytes after the end record");
      // Reached when the end record counts 0 frames and carries 0, the checksum of no bytes.
      if (out.frames.empty()) return fail(at, "no frames");
      return true;
    }
    if (tag == 'F' || tag == 'f') {
      double dt = lastDt;
      if (tag == 'F' && !in.get(dt)) return fail(at, kCut);
      if (tag == 'f' && lastDt < 0) return fail(at, "a frame repeats the time step of none");
      // Phrased as a negated range so that NaN, which fails every comparison, is refused too.
      if (!(dt > 0 && dt <= kMaxStepSeconds)) return fail(at, "a frame's time step is not between 0 and 10 s");
      if (out.frames.size() >= kMaxFrames) return fail(at, "more than a day of frames");
      lastDt = dt;
      ReplayFrame f;
      f.dt = dt;
      // A frame's entries lie side by side because its records all come before the next frame's.
      // If the first frame has 3 pointer events, the second gets firstPointer 3 and counts up from
      // 0.
      f.firstPointer = static_cast<uint32_t>(out.pointers.size());
      f.firstKey = static_cast<uint32_t>(out.keys.size());
      f.firstText = static_cast<uint32_t>(out.texts.size());
      f.firstCompletion = static_cast<uint32_t>(out.completions.size());
      f.firstFieldEdit = static_cast<uint32_t>(out.fieldEdits.size());
      f.firstFocusChange = static_cast<uint32_t>(out.focusChanges.size());
      out.frames.push_back(f);
      frame = &out.frames.back();
      continue;
    }
    if (!frame) return fail(at, "a record before the first frame");
    // A repeated single-valued record, such as 'S', overwrites the earlier one in its frame, while
    // events accumulate.
    switch (tag) {
      case 'N': {
        uint16_t n = 0;
        if (!in.get(n)) return fail(at, kCut);
        if (n < 2) return fail(at, "a frame that stands for fewer than 2 frames");
        frame->frames = n;
        break;
      }
      case 'z':
      case 'Z': {
        uint8_t paused = 0;
        if (!in.get(paused)) return fail(at, kCut);
        // Without this check 255 would turn into -1 in the int8_t, which means no pause.
        if (paused > 1) return fail(at, "a pause that is neither on nor off");
        (tag == 'z' ? frame->pauseBefore : frame->pauseDuring) = static_cast<int8_t>(paused);
        break;
      }
      case 'S': {
        uint16_t w = 0, h = 0;
        if (!in.get(w) || !in.get(h)) return fail(at, kCut);
        if (w < 64 || h < 64 || w > 8192 || h > 8192) return fail(at, "a screen size outside 64 to 8192 pixels");
        frame->screenWidth = w;
        frame->screenHeight = h;
        break;
      }
      case 'P': {
        uint8_t type = 0;
        int32_t id = 0;
        float x = 0, y = 0;
        if (!in.get(type) || !in.get(id) || !in.get(x) || !in.get(y)) return fail(at, kCut);
        if (type > 2) return fail(at, "a pointer event of no known type");
        if (id < 0 || id > 255) return fail(at, "a pointer id outside 0 to 255");
        if (!Finite(x) || !Finite(y)) return fail(at, "a pointer position that is not a finite number");
        out.pointers.push_back({static_cast<PointerEvent::Type>(type), id, {x, y}});
        ++frame->pointerCount;
        break;
      }
      case 'K': {
        uint8_t key = 0, down = 0;
        if (!in.get(key) || !in.get(down)) return fail(at, kCut);
        if (key == 0 || key >= static_cast<uint8_t>(KeyCode::Count) || down > 1) return fail(at, "a key of no known code");
        out.keys.emplace_back(static_cast<KeyCode>(key), down == 1);
        ++frame->keyCount;
        break;
      }
      case 'T': {
        uint16_t n = 0;
        std::string_view text;
        if (!in.get(n) || !in.take(n, text)) return fail(at, kCut);
        if (n == 0 || n > kMaxTextBytes) return fail(at, "a text of no or of over 1024 bytes");
        if (!PrefsFile::IsValidUtf8(text)) return fail(at, "a text that is not valid UTF-8");
        // texts and textAt grow together and share indexes. For the records K, K, T, K the text
        // gets 2, which keeps its place between the second and third key.
        out.texts.emplace_back(text);
        out.textAt.push_back(frame->keyCount);  // the keys written before it, in its frame
        ++frame->textCount;
        break;
      }
      case 'J': {
        float x = 0, y = 0;
        if (!in.get(x) || !in.get(y)) return fail(at, kCut);
        // The margin over 1 admits a unit vector whose squared length rounds slightly upward.
        if (!Finite(x) || !Finite(y) || x * x + y * y > 1.0001f) return fail(at, "a joystick direction outside the unit circle");
        frame->hasFeed = true;
        frame->feed = {x, y};
        lastFeed = frame->feed;
        break;
      }
      case 'a':
      case 'A': {
        uint32_t n = 0;
        if (!in.get(n)) return fail(at, kCut);
        // Ten seconds of sound at most between two exchanges, as a frame's step is at most that.
        if (n > 441000) return fail(at, "more sound between two frames than ten seconds");
        (tag == 'a' ? frame->audioBefore : frame->audioAfter) = n;
        break;
      }
      case 'j': {
        // The direction carries over from any earlier frame, even across frames that had none.
        if (!lastFeed) return fail(at, "a joystick direction repeating none");
        frame->hasFeed = true;
        frame->feed = *lastFeed;
        break;
      }
      case 'D': {
        uint8_t channel = 0;
        uint32_t id = 0;
        if (!in.get(channel) || !in.get(id)) return fail(at, kCut);
        // The bounds mirror ReplayChannel, so a new channel needs the upper one raised.
        if (channel < 1 || channel > 3) return fail(at, "a completion of no known kind");
        out.completions.push_back({static_cast<ReplayChannel>(channel), id});
        ++frame->completionCount;
        break;
      }
      case 'X': {
        uint8_t kind = 0;
        uint16_t n = 0;
        std::string_view text;
        if (!in.get(kind) || !in.get(n) || !in.take(n, text)) return fail(at, kCut);
        if (kind > static_cast<uint8_t>(FieldEdit::Kind::Blur)) return fail(at, "a text box edit of no known kind");
        // Unlike 'T', a length of 0 is valid: the box may have been emptied.
        if (n > kMaxTextBytes) return fail(at, "a text box's text of over 1024 bytes");
        if (n > 0 && kind != static_cast<uint8_t>(FieldEdit::Kind::Text)) return fail(at, "a text box's focus change with a text");
        if (!PrefsFile::IsValidUtf8(text)) return fail(at, "a text box's text that is not valid UTF-8");
        out.fieldEdits.push_back({static_cast<FieldEdit::Kind>(kind), std::string(text)});
        ++frame->fieldEditCount;
        break;
      }
      case 'W': {
        uint8_t focused = 0;
        if (!in.get(focused)) return fail(at, kCut);
        if (focused > 1) return fail(at, "a focus change that is neither lost nor regained");
        out.focusChanges.push_back(focused == 1);
        ++frame->focusChangeCount;
        break;
      }
      // Records carry no common length field, so an unknown one cannot be skipped and ends the
      // parse.
      default: return fail(at, fmt::format("a record of unknown kind 0x{:02x}: the file is damaged", static_cast<unsigned char>(tag)));
    }
  }
}

}  // namespace engine::replay_file
