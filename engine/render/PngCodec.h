#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// PNG pictures read and written with libpng, as RGBA8 rows top to bottom.
class PngCodec {
 public:
  /// Decodes a PNG of any colour type and depth: palettes and grey expand to RGB, a tRNS chunk
  /// becomes alpha, 16-bit channels keep their high byte, interlaced files are put together;
  /// no gamma is applied. False, with `error` saying why, for bytes that are not a whole PNG.
  static bool Decode(std::span<const uint8_t> bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                     std::string& error);
  /// The picture's size from its header alone, without decoding it (the header's checks, not the
  /// pixels'). False, with `error` saying why, for bytes that do not start a PNG of a usable size.
  static bool ReadSize(std::span<const uint8_t> head, int& width, int& height, std::string& error);
  /// Bytes of a file that ReadSize needs.
  static constexpr size_t kHeadBytes = 24;
  /// Writes `width` x `height` RGBA8 pixels to `file`; false, with `error` saying why and no file
  /// left behind, when it cannot.
  static bool Write(const std::string& file, const uint8_t* rgba, int width, int height, std::string& error);
};

}  // namespace engine
