// PNG pictures of every colour type decode to the RGBA the renderer takes; damaged files are
// refused with a reason; a written picture reads back as it was.
#include "engine/render/PngCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TestHost.h"

namespace {

using engine::PngCodec;
using Bytes = std::vector<uint8_t>;

// Bitwise CRC-32 that returns the raw register: the caller must still invert the result, as
// Chunk() does with its final XOR.
uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0xffffffffu) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied just when the bit shifted out is 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc;
}

// PNG integers are big-endian: 258 is appended as 0, 0, 1, 2.
void Put32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC covers the four type letters as well. The type
// must therefore have at least four characters.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc(body.data(), body.size()) ^ 0xffffffffu);
}

// A PNG of the given header fields whose rows (each led by its filter byte 0) are stored
// uncompressed in one zlib block.
Bytes MakePng(int width, int height, uint8_t depth, uint8_t colourType, const Bytes& rows, const Bytes& palette = {},
              const Bytes& transparency = {}) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {depth, colourType, 0, 0, 0});
  Chunk(png, "IHDR", header);
  if (!palette.empty()) Chunk(png, "PLTE", palette);
  if (!transparency.empty()) Chunk(png, "tRNS", transparency);
  // After the two zlib header bytes, 0x01 marks a final stored block, followed by its length and
  // the complement of that length, both low byte first. Nine bytes of rows give 09 00 f6 ff. The
  // length field has 16 bits, so rows must stay under 65536 bytes.
  Bytes z{0x78, 0x01, 0x01, static_cast<uint8_t>(rows.size()), static_cast<uint8_t>(rows.size() >> 8),
          static_cast<uint8_t>(~rows.size()), static_cast<uint8_t>(~rows.size() >> 8)};
  z.insert(z.end(), rows.begin(), rows.end());
  // Adler-32 over the uncompressed rows, which closes the zlib stream, high byte first.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : rows) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

TEST(PngCodecTest, EveryColourTypeDecodesToRgba) {
  struct Case {
    const char* what;
    Bytes png;
    Bytes rgba;  // two pixels
  };
  // Each row starts with filter byte 0. Packed samples are read from the high bits down: in the
  // palette case 0b00100000 holds indices 0 and 2, so the second pixel is 250, 251, 252. The
  // transparency table has just two entries, so index 2 falls back to alpha 255.
  const Case cases[] = {
      {"RGBA, 8 bits", MakePng(2, 1, 8, 6, {0, 255, 0, 0, 255, 0, 0, 255, 128}), {255, 0, 0, 255, 0, 0, 255, 128}},
      {"RGB, 8 bits", MakePng(2, 1, 8, 2, {0, 10, 20, 30, 40, 50, 60}), {10, 20, 30, 255, 40, 50, 60, 255}},
      {"RGB, 16 bits: the high bytes", MakePng(2, 1, 16, 2, {0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff, 0, 0, 0x80, 0}),
       {0x12, 0x56, 0x9a, 255, 0xff, 0, 0x80, 255}},
      {"RGB with a transparent colour", MakePng(2, 1, 8, 2, {0, 1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}),
       {1, 2, 3, 255, 4, 5, 6, 0}},
      {"grey, 1 bit", MakePng(2, 1, 1, 0, {0, 0b01000000}), {0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey, 8 bits, one level transparent", MakePng(2, 1, 8, 0, {0, 7, 200}, {}, {0, 200}),
       {7, 7, 7, 255, 200, 200, 200, 0}},
      {"grey and alpha, 16 bits", MakePng(2, 1, 16, 4, {0, 0x40, 0, 0xff, 0xff, 0xc0, 0, 0x20, 0}),
       {0x40, 0x40, 0x40, 255, 0xc0, 0xc0, 0xc0, 0x20}},
      {"palette, 2 bits, with alpha entries", MakePng(2, 1, 2, 3, {0, 0b00100000}, {9, 8, 7, 1, 2, 3, 250, 251, 252}, {0, 100}),
       {9, 8, 7, 0, 250, 251, 252, 255}},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(PngCodec::Decode(c.png, w, h, rgba, error)) << c.what << ": " << error;
    EXPECT_EQ(w, 2) << c.what;
    EXPECT_EQ(h, 1) << c.what;
    EXPECT_EQ(rgba, c.rgba) << c.what;
  }
}

TEST(PngCodecTest, DamagedFilesAreRefusedWithAReasonAndLeaveTheOutputAlone) {
  const Bytes good = MakePng(2, 1, 8, 6, {0, 255, 0, 0, 255, 0, 0, 255, 128});
  // Thirty bytes take away the 12-byte IEND chunk and the last 18 bytes of IDAT, so the data stops
  // in the middle of a chunk.
  Bytes truncated(good.begin(), good.end() - 30);
  Bytes badCrc = good;
  // Counting from the end, this byte lies beyond IEND (12 bytes) and the CRC of IDAT (4 bytes), so
  // it changes the chunk's data while the stored CRC stays the same.
  badCrc[good.size() - 20] ^= 0x55;  // inside the pixel data
  // The rows are far too short for this width, so the expected reason also shows that the size is
  // judged before the missing pixels are noticed.
  Bytes tooWide = MakePng(100000, 1, 8, 6, {0, 1, 2, 3, 4});
  Bytes badDepth = MakePng(2, 1, 5, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "not a PNG file"},
      {"a JPEG", {0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F', 0}, "not a PNG file"},
      {"cut short", truncated, "ends early"},
      {"a damaged pixel chunk", badCrc, "IDAT"},
      {"too wide", tooWide, "out of range"},
      {"an impossible depth", badDepth, "IHDR"},
  };
  for (const Case& c : cases) {
    // Marker values that no case would produce, so a decoder that writes its outputs before it
    // fails is caught.
    int w = 7, h = 7;
    std::vector<uint8_t> rgba{1, 2, 3};
    std::string error;
    EXPECT_FALSE(PngCodec::Decode(c.bytes, w, h, rgba, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(w, 7) << c.what;
    EXPECT_EQ(rgba, (std::vector<uint8_t>{1, 2, 3})) << c.what;
  }
}

TEST(PngCodecTest, AWrittenPictureReadsBackAndAFailedWriteLeavesNoFile) {
  test::TempDir dir;
  std::vector<uint8_t> pixels(37 * 5 * 4);
  // The pattern varies all four channels, alpha included, so a swapped channel or a shifted row
  // would not compare equal.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 3);
  const std::string file = (dir.path() / "shot.png").string();
  std::string error;
  ASSERT_TRUE(PngCodec::Write(file, pixels.data(), 37, 5, error)) << error;
  std::ifstream in(file, std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  int w = 0, h = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(PngCodec::Decode(bytes, w, h, back, error)) << error;
  EXPECT_EQ(w, 37);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(back, pixels);

  // The parent folder is never created, so the file cannot be opened for writing.
  const std::string nowhere = (dir.path() / "missing" / "shot.png").string();
  EXPECT_FALSE(PngCodec::Write(nowhere, pixels.data(), 37, 5, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
