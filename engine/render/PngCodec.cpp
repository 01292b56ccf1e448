/*
 * Converts between PNG bytes and RGBA8 pixel rows through libpng, and can take a picture's size
 * straight from its header bytes. Decode and Write check their input, point a Session at the
 * caller's error string, create libpng's structs and leave the transfer to ReadImage or
 * WriteImage, which turn libpng's error jump into a plain false. The structs are destroyed only
 * after that helper has returned, on success and failure alike.
 */
#include "engine/render/PngCodec.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

constexpr uint32_t kMaxSide = 16384;  // a larger picture is a damaged or hostile header

// libpng reports errors by a long jump back into the function that set it up: the code between
// the setjmp and the libpng calls holds no C++ objects of its own, only what the caller owns.
struct Session {
  std::span<const uint8_t> bytes;
  size_t read = 0;
  std::string* error = nullptr;
};

// Must not return: the jump lands in the setjmp of ReadImage or WriteImage, whichever is running.
// Only the first message is kept, as an error string already filled is left alone.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* session = static_cast<Session*>(png_get_error_ptr(png));
  if (session && session->error && session->error->empty()) *session->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // e.g. a known chunk with a bad CRC: the pixels still read

// `read` never passes the size, so the subtraction cannot wrap: with 90 of 100 bytes read, a
// request for 10 succeeds and one for 11 ends the decode.
void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* session = static_cast<Session*>(png_get_io_ptr(png));
  if (count > session->bytes.size() - session->read) png_error(png, "the file ends early");
  std::memcpy(out, session->bytes.data() + session->read, count);
  session->read += count;
}

bool ReadImage(png_structp png, png_infop info, int& width, int& height, std::vector<uint8_t>& rgba,
               std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
  // Checked before anything is allocated from these numbers; the largest accepted picture takes
  // 16384 * 16384 * 4 bytes, 1 GiB.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) png_error(png, "the picture's size is out of range");
  png_set_expand(png);  // palette to RGB, grey under 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // With a tRNS chunk the expansion above already yields alpha, so the opaque filler is only for
  // pictures without any transparency.
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below are w * 4 bytes apart, so a row of any other length would not fit: 100
  // pixels must give 400 bytes.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected pixel layout");
  rgba.resize(static_cast<size_t>(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file cut off after its pixels fails too.
  png_read_end(png, nullptr);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool WriteImage(png_structp png, png_infop info, std::FILE* out, int width, int height, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool PngCodec::ReadSize(std::span<const uint8_t> head, int& width, int& height, std::string& error) {
  // The signature, then the first chunk, which must be IHDR: its length (13), its type, the
  // width and the height, big-endian.
  if (head.size() < 8 || png_sig_cmp(head.data(), 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  // Reads at..at + 3 unchecked, so the length test below must come first. Bytes 0, 0, 2, 128 give
  // 2 * 256 + 128 = 640.
  const auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(head[at]) << 24 | static_cast<uint32_t>(head[at + 1]) << 16 |
           static_cast<uint32_t>(head[at + 2]) << 8 | static_cast<uint32_t>(head[at + 3]);
  };
  if (head.size() < kHeadBytes || be32(8) != 13 || std::memcmp(head.data() + 12, "IHDR", 4) != 0) {
    error = "the file ends early or does not start with its header";
    return false;
  }
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
    error = "the picture's size is out of range";
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool PngCodec::Decode(std::span<const uint8_t> bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                      std::string& error) {
  error.clear();
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  Session session{bytes, 0, &error};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  png_set_read_fn(png, &session, ReadBytes);
  std::vector<png_bytep> rows;
  // Decoding goes into locals, so a failure leaves the caller's size and pixels as they were.
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  const bool ok = ReadImage(png, info, w, h, pixels, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return false;
  width = w;
  height = h;
  rgba = std::move(pixels);
  return true;
}

bool PngCodec::Write(const std::string& file, const uint8_t* rgba, int width, int height, std::string& error) {
  error.clear();
  if (!rgba || width <= 0 || height <= 0) {
    error = "no picture";
    return false;
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    error = std::strerror(errno);
    return false;
  }
  Session session{{}, 0, &error};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  if (ok) {
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      // libpng's row type is not const, but writing only reads the rows.
      rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    }
    ok = WriteImage(png, info, out, width, height, rows);
  } else {
    error = "out of memory";
  }
  png_destroy_write_struct(&png, &info);
  // Buffered data may be written only on closing, so a full disk can first show here; an earlier
  // libpng message is kept.
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) std::remove(file.c_str());
  return ok;
}

}  // namespace engine
