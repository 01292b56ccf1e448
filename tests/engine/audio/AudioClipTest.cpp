// MP3 decoding on real files from the real encoder: lengths, formats, conversion to the
// mixer's rate, and what damaged or wrong input gives.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "support/Mp3Fixture.h"

namespace {

using engine::AudioClip;

struct Tone {
  double rms = 0;
  double hz = 0;
};

// RMS and frequency (from upward zero crossings) of one channel over the middle of a clip,
// away from the encoder's fade-in and the filter's edges.
Tone Measure(const AudioClip& clip, int channel) {
  const auto data = [&clip](size_t i) { return clip.sample(i); };
  const int64_t from = clip.samples() / 10, to = clip.samples() * 9 / 10;
  double sum = 0;
  int crossings = 0;
  for (int64_t i = from; i < to; ++i) {
    double v = data(static_cast<size_t>(2 * i + channel));
    sum += v * v;
    if (i > from && data(static_cast<size_t>(2 * (i - 1) + channel)) < 0 && v >= 0) ++crossings;
  }
  const double seconds = static_cast<double>(to - from) / AudioClip::kFrequency;
  return {std::sqrt(sum / static_cast<double>(to - from)), crossings / seconds};
}

struct Format {
  int rate;
  int channels;
};

class ClipFormatTest : public testing::TestWithParam<Format> {};

// Every file comes out as stereo at 44.1 kHz with the length the encoder was given (no encoder
// delay or padding left in, which would shift one layer against another), and the same tone.
TEST_P(ClipFormatTest, DecodesToTheMixerFormatWithTheEncodedLengthAndTone) {
  const Format f = GetParam();
  test::TempDir dir;
  const double seconds = 1.5;
  const std::string path =
      test::WriteMp3(dir, "tone.mp3", test::Sine(seconds, 440, 0.5f, f.rate, f.channels));

  std::string error;
  auto clip = AudioClip::LoadFile(path, error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->name(), "tone");
  EXPECT_EQ(clip->frequency(), 44100);
  EXPECT_EQ(clip->channels(), 2);
  const auto sourceFrames = static_cast<int64_t>(std::llround(seconds * f.rate));
  EXPECT_EQ(clip->samples(), (sourceFrames * 44100 + f.rate / 2) / f.rate);
  EXPECT_NEAR(clip->length(), seconds, 1e-4);
  // Decoded songs are kept in 16 bits.
  ASSERT_EQ(clip->pcm16().size(), static_cast<size_t>(clip->samples() * 2));
  EXPECT_TRUE(clip->data().empty());

  for (int channel = 0; channel < 2; ++channel) {
    Tone tone = Measure(*clip, channel);
    EXPECT_NEAR(tone.hz, 440, 3) << "channel " << channel;
    EXPECT_NEAR(tone.rms, 0.5 / std::numbers::sqrt2, 0.02) << "channel " << channel;
  }
  if (f.channels == 1) {
    for (int64_t i = 0; i < clip->samples(); ++i) {
      ASSERT_EQ(clip->pcm16()[static_cast<size_t>(2 * i)], clip->pcm16()[static_cast<size_t>(2 * i + 1)])
          << "mono must play the same on both channels, frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ClipFormatTest,
                         testing::Values(Format{44100, 2}, Format{44100, 1}, Format{48000, 2},
                                         Format{32000, 1}, Format{22050, 2}, Format{11025, 1}),
                         [](const testing::TestParamInfo<Format>& p) {
                           return fmt::format("{}Hz{}", p.param.rate,
                                              p.param.channels == 1 ? "Mono" : "Stereo");
                         });

TEST(ClipDecode, FromMemoryMatchesFromFile) {
  test::TempDir dir;
  const auto bytes = test::EncodeMp3(test::NoiseWithClicks(1.0));
  const std::string path = test::WriteFile(dir, "layer.mp3", bytes);
  std::string fileError, memoryError;
  auto fromFile = AudioClip::LoadFile(path, fileError);
  auto fromMemory = AudioClip::Decode(bytes, "bytes", memoryError);
  ASSERT_NE(fromFile, nullptr) << fileError;
  ASSERT_NE(fromMemory, nullptr) << memoryError;
  EXPECT_EQ(fromMemory->name(), "bytes");
  EXPECT_EQ(fromMemory->samples(), 44100);
  EXPECT_FALSE(fromFile->pcm16().empty());
  EXPECT_TRUE(std::equal(fromFile->pcm16().begin(), fromFile->pcm16().end(), fromMemory->pcm16().begin(),
                         fromMemory->pcm16().end()));
}

struct BadFile {
  const char* label;
  std::vector<uint8_t> bytes;  // written to the file unless `create` is false
  bool create;
  bool folder;
  const char* reason;
};

// The caller logs the error as it is: it must name the file and say what is wrong with it.
TEST(ClipDecode, BadFilesFailWithALineNamingTheFileAndTheReason) {
  const std::string text = "this is a song list, not a song\n";
  const std::vector<BadFile> cases = {
      {"missing", {}, false, false, "No such file or directory"},
      {"folder", {}, false, true, "it is a folder"},
      {"empty", {}, true, false, "it is empty"},
      {"text", std::vector<uint8_t>(text.begin(), text.end()), true, false, "it holds no MP3 audio frame"},
      {"header only", {0xFF, 0xFB, 0x90}, true, false, "it holds no MP3 audio frame"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.label);
    test::TempDir dir;
    std::string path = (dir.path() / "song1.mp3").string();
    if (c.create) test::WriteFile(dir, "song1.mp3", c.bytes);
    if (c.folder) std::filesystem::create_directory(path);
    std::string error;
    EXPECT_EQ(AudioClip::LoadFile(path, error), nullptr);
    EXPECT_EQ(error, fmt::format("Cannot load the audio clip {}: {}", path, c.reason));
  }
  std::string error;
  EXPECT_EQ(AudioClip::Decode(std::vector<uint8_t>(text.begin(), text.end()), "notes", error), nullptr);
  EXPECT_EQ(error, "Cannot decode the audio clip notes: it holds no MP3 audio frame");

  // A huge file is refused by its size, before a byte of it is read into memory.
  test::TempDir dir;
  const std::string huge = (dir.path() / "huge.mp3").string();
  test::WriteFile(dir, "huge.mp3", test::EncodeMp3(test::Sine(0.5, 440, 0.5f)));
  std::filesystem::resize_file(huge, uintmax_t{1} << 30);  // sparse: no disk space taken
  EXPECT_EQ(AudioClip::LoadFile(huge, error), nullptr);
  EXPECT_EQ(error, fmt::format("Cannot load the audio clip {}: it is {} bytes, more than the 64 MiB a clip file may hold",
                               huge, uintmax_t{1} << 30));
}

// A download cut short keeps what arrived; damage inside the stream costs the frames it hits.
TEST(ClipDecode, TruncatedOrDamagedStreamsDecodeWhatIsThere) {
  const auto bytes = test::EncodeMp3(test::Sine(2.0, 440, 0.5f));
  std::string error;
  auto whole = AudioClip::Decode(bytes, "whole", error);
  ASSERT_NE(whole, nullptr) << error;

  for (double kept : {0.1, 0.5, 0.9}) {
    SCOPED_TRACE(fmt::format("first {:.0f}% of the bytes", kept * 100));
    std::vector<uint8_t> cut(
        bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(bytes.size()) * kept));
    auto clip = AudioClip::Decode(cut, "cut", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_NEAR(static_cast<double>(clip->samples()) / static_cast<double>(whole->samples()), kept, 0.05);
    // Within a few zero crossings over the measured 80% of the clip.
    EXPECT_NEAR(Measure(*clip, 0).hz, 440, 3 / (0.8 * clip->length()));
  }

  std::vector<uint8_t> damaged = bytes;
  for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 600; ++i)
    damaged[i] = static_cast<uint8_t>(i * 7);
  auto clip = AudioClip::Decode(damaged, "damaged", error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_GT(clip->samples(), whole->samples() / 2);
  // What the decoder made of the damage is whole stereo frames of samples within full scale.
  ASSERT_EQ(clip->pcm16().size(), static_cast<size_t>(clip->samples() * 2));
  for (size_t i = 0; i < clip->pcm16().size(); ++i) ASSERT_LT(std::fabs(clip->sample(i)), 1.0f + 1e-6f) << i;
}

// A run that nobody hears keeps its clips by their length alone: that length must be the
// decoded one to the sample, or the layers and the match clock would move differently than in
// a heard run. Failures read the same.
TEST(ClipLengthOnly, MeasuresTheDecodedLengthAndFailsAlike) {
  struct Case {
    std::string label;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  for (Format f : {Format{44100, 2}, Format{44100, 1}, Format{48000, 2}, Format{22050, 1}})
    cases.push_back({fmt::format("{} Hz, {} channels", f.rate, f.channels),
                     test::EncodeMp3(test::Sine(1.5, 440, 0.5f, f.rate, f.channels))});
  const auto song = test::EncodeMp3(test::NoiseWithClicks(2.0));
  for (double kept : {0.1, 0.5, 0.9})
    cases.push_back({fmt::format("first {:.0f}% of the bytes", kept * 100),
                     {song.begin(), song.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(song.size()) * kept)}});
  std::vector<uint8_t> damaged = song;
  for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 600; ++i) damaged[i] = static_cast<uint8_t>(i * 7);
  cases.push_back({"damaged in the middle", damaged});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    auto decoded = AudioClip::Decode(c.bytes, "decoded", error);
    ASSERT_NE(decoded, nullptr) << error;
    auto timed = AudioClip::Decode(c.bytes, "timed", error, AudioClip::Keep::LengthOnly);
    ASSERT_NE(timed, nullptr) << error;
    EXPECT_EQ(timed->samples(), decoded->samples());
    EXPECT_EQ(timed->name(), "timed");
  }
  // The usual file is not decoded at all.
  std::string error;
  auto timed = AudioClip::Decode(song, "timed", error, AudioClip::Keep::LengthOnly);
  ASSERT_NE(timed, nullptr) << error;
  EXPECT_FALSE(timed->hasSamples());
  EXPECT_FALSE(timed->hasSamples());

  const std::string text = "this is a song list, not a song\n";
  for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>(text.begin(), text.end()),
                                          std::vector<uint8_t>{0xFF, 0xFB, 0x90}}) {
    std::string decodedError, timedError;
    EXPECT_EQ(AudioClip::Decode(bad, "bad", decodedError), nullptr);
    EXPECT_EQ(AudioClip::Decode(bad, "bad", timedError, AudioClip::Keep::LengthOnly), nullptr);
    EXPECT_EQ(timedError, decodedError);
  }
}

}  // namespace
