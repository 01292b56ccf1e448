// Feeds damaged or hostile song downloads to the MP3 decoder. The decoding library itself is
// not instrumented, so byte soup would mostly stop at its frame sync without ever reaching the
// code behind it; half of the inputs are therefore assembled into frames with well-formed
// headers (every MPEG version, layer, rate, bitrate and channel mode) around the fuzzer's
// bytes, which carries them into the frame decoders, mid-stream format changes and the
// conversion to the mixer's format. Besides never crashing: a failure says why, a clip is
// whole stereo frames of samples within full scale, and a clip kept by its length alone (a run nobody
// hears) loads exactly when decoding does, with the decoded length. The same bytes as a stream
// decoded as it plays (what a long song becomes) read no more than the length they state, from
// the start and after a seek.
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mp3Decoder.h"
#include "support/FuzzCheck.h"

namespace {

// Bitrates in kbit/s by bitrate index: MPEG-1 layers I, II, III, then MPEG-2/2.5 layer I, II and III.
constexpr std::array<std::array<int, 15>, 5> kBitrates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
}};
// Sample rates by version bits (0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1) and rate index.
constexpr std::array<std::array<int, 3>, 4> kRates = {{{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000},
                                                      {44100, 48000, 32000}}};

/// Reads the fuzzer's bytes one at a time; past the end it gives zeros.
struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  [[nodiscard]] bool more() const { return at < bytes.size(); }
  uint8_t next() { return at < bytes.size() ? bytes[at++] : 0; }
};

/// Frames with valid headers, each chosen by four input bytes and filled with the bytes after.
std::vector<uint8_t> AssembleFrames(Reader in) {
  std::vector<uint8_t> out;
  for (int frame = 0; frame < 96 && in.more(); ++frame) {
    const uint8_t a = in.next(), b = in.next(), c = in.next();
    const int versionBits = std::array<int, 3>{0, 2, 3}[a % 3];
    const int layer = 1 + (a / 3) % 3;  // 1, 2 or 3
    const int bitrateIndex = 1 + b % 14;
    const int rateIndex = (b >> 4) % 3;
    const int padding = (c >> 7) & 1;
    const int table = versionBits == 3 ? layer - 1 : (layer == 1 ? 3 : 4);
    const int bitrate = kBitrates[static_cast<size_t>(table)][static_cast<size_t>(bitrateIndex)] * 1000;
    const int rate = kRates[static_cast<size_t>(versionBits)][static_cast<size_t>(rateIndex)];
    const int slots = layer == 1 ? (12 * bitrate / rate + padding) * 4
                                 : ((layer == 3 && versionBits != 3) ? 72 : 144) * bitrate / rate + padding;
    const int layerBits = 4 - layer;  // layer I is 3, layer III is 1
    out.push_back(0xff);
    out.push_back(static_cast<uint8_t>(0xe0 | (versionBits << 3) | (layerBits << 1) | (c & 1)));
    out.push_back(static_cast<uint8_t>((bitrateIndex << 4) | (rateIndex << 2) | (padding << 1)));
    out.push_back(in.next());  // channel mode, its extension, copyright, original, emphasis
    for (int i = 4; i < slots; ++i) out.push_back(in.next());
  }
  return out;
}

}  // namespace

void CheckStream(std::span<const uint8_t> input) {
  std::string error;
  auto stream = engine::detail::Mp3Stream::OpenBytes(std::vector<uint8_t>(input.begin(), input.end()),
                                                     engine::AudioClip::kFrequency, error);
  if (!stream) return;
  fuzz::Check(stream->frames() > 0, "a stream that opens states a length");
  std::vector<int16_t> block(2 * 4096);
  int64_t total = 0;
  for (int64_t got = 1; got > 0 && total <= stream->frames();) {
    got = stream->read(block.data(), 4096);
    total += got;
  }
  fuzz::Check(total <= stream->frames(), "a stream reads no more than the length it states");
  if (stream->seek(stream->frames() / 2)) {
    fuzz::Check(stream->read(block.data(), 4096) <= stream->frames() - stream->frames() / 2,
                "a read after a seek stays within the stream");
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  std::vector<uint8_t> framed;
  if (!input.empty() && (input[0] & 1)) {
    framed = AssembleFrames(Reader{input.subspan(1)});
    input = framed;
  }
  CheckStream(input);
  std::string error, timedError;
  auto clip = engine::AudioClip::Decode(input, "fuzz", error);
  auto timed = engine::AudioClip::Decode(input, "fuzz", timedError, engine::AudioClip::Keep::LengthOnly);
  fuzz::Check((clip == nullptr) == (timed == nullptr), "timing a stream fails exactly when decoding it does");
  if (!clip) {
    fuzz::Check(!error.empty(), "a failed decode says why");
    return 0;
  }
  fuzz::Check(timed->samples() == clip->samples(), "a timed clip has the decoded length");
  fuzz::Check(error.empty() && clip->samples() > 0, "a clip has samples and no error");
  fuzz::Check(clip->pcm16().size() == static_cast<size_t>(clip->samples()) * 2, "a clip is whole stereo frames");
  for (size_t i = 0; i < clip->pcm16().size(); ++i) {
    const float s = clip->sample(i);
    fuzz::Check(s >= -1 && s < 1, "samples are within full scale");
  }
  return 0;
}
