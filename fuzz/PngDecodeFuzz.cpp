// Feeds damaged or hostile picture downloads to the PNG decoder. The decoding library is not
// instrumented and checks every chunk's CRC, so byte soup would stop at the first chunk; half
// of the inputs are therefore cut into chunks with correct lengths and CRCs (a header first,
// then chunks of the types a picture holds, the fuzzer's bytes inside), which carries them into
// the header checks, palettes, transparency, the pixel data and every colour conversion.
// Besides never crashing: a failure says why, and a picture is as many RGBA pixels as its size.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/PngCodec.h"
#include "support/FuzzCheck.h"

namespace {

uint32_t Crc(const std::vector<uint8_t>& bytes, size_t from) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A signature, then chunks: each takes a type byte and a length byte from the input, then that
// many bytes of it (the header's 13, its size kept small).
std::vector<uint8_t> AssembleChunks(std::span<const uint8_t> in) {
  static constexpr std::array<const char*, 6> kTypes = {"IDAT", "PLTE", "tRNS", "IDAT", "gAMA", "IEND"};
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  size_t at = 0;
  auto next = [&] { return at < in.size() ? in[at++] : uint8_t{0}; };
  for (int chunk = 0; chunk < 16 && (chunk == 0 || at < in.size()); ++chunk) {
    const char* type = chunk == 0 ? "IHDR" : kTypes[next() % kTypes.size()];
    const size_t length = chunk == 0 ? 13 : next();
    Put32(out, static_cast<uint32_t>(length));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    for (size_t i = 0; i < length; ++i) {
      uint8_t b = next();
      // The header's width and height stay under 512, so pictures decode quickly.
      if (chunk == 0 && (i == 0 || i == 1 || i == 4 || i == 5)) b = 0;
      if (chunk == 0 && (i == 2 || i == 6)) b &= 0x01;
      out.push_back(b);
    }
    Put32(out, Crc(out, start));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::span<const uint8_t> input(data, size);
  std::vector<uint8_t> assembled;
  if (!input.empty() && (input[0] & 1)) {
    assembled = AssembleChunks(input.subspan(1));
    input = assembled;
  }
  int width = -1, height = -1;
  std::vector<uint8_t> rgba;
  std::string error;
  if (!engine::PngCodec::Decode(input, width, height, rgba, error)) {
    fuzz::Check(!error.empty(), "a failed decode says why");
    fuzz::Check(width == -1 && height == -1 && rgba.empty(), "a failed decode leaves the output alone");
    return 0;
  }
  fuzz::Check(error.empty() && width > 0 && height > 0, "a picture has a size and no error");
  fuzz::Check(rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4,
              "a picture is width x height RGBA pixels");
  return 0;
}
