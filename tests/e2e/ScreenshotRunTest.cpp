// The real executable writes a screenshot of its main screen and quits.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "support/GameRun.h"
#include "support/TestHost.h"

namespace {

// The run's text is appended to output, not assigned, so a caller can stream it into any failure
// message; only the exit code is returned.
int RunGameQuietly(const std::string& args, std::string& output) {
  test::RunResult r = test::RunGame(args);
  output += r.output;
  return r.exitCode;
}

// Width and height from a PNG's header chunk.
bool PngSize(const std::string& file, int& width, int& height) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> head{};
  // Twenty-four bytes reach exactly to the end of the height field. A missing or shorter file
  // fails here, and width and height stay as the caller set them.
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  for (size_t i = 0; i < 8; ++i) {
    if (head[i] != kSignature[i]) return false;
  }
  auto be32 = [&](size_t at) {
    // PNG numbers are big-endian: the bytes 00 00 05 00 give 5 << 8 = 1280.
    return static_cast<int>((head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]);
  };
  width = be32(16);
  height = be32(20);
  return true;
}

TEST(ScreenshotRun, WritesTheMainScreenAtTheGivenTimeAndQuits) {
  test::TempDir dir;
  std::string png = dir.str() + "/shot.png";
  std::string output;
  int code = RunGameQuietly("--headless --screenshot " + png + " --at 0.5 --data-dir " + dir.str() + "/data", output);
  ASSERT_EQ(code, 0) << output;
  // Half a second at 60 frames a second is 30 frames.
  EXPECT_NE(output.find("Ran 30 frames"), std::string::npos) << "the run ends on the frame of the screenshot\n" << output;

  int w = 0, h = 0;
  ASSERT_TRUE(PngSize(png, w, h)) << "no PNG at " << png << "\n" << output;
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // Read it back with the engine's own loader and look for more than one colour.
  engine::Resources::SetOverrideFolder(dir.str());
  auto texture = engine::Resources::LoadTexture("shot");
  // The override is process-wide, so it is cleared before an assertion can leave the test.
  engine::Resources::SetOverrideFolder("");
  ASSERT_TRUE(texture);
  ASSERT_EQ(texture->pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  size_t differing = 0;
  for (size_t i = 0; i < texture->pixels.size(); i += 4) {
    for (size_t k = 0; k < 3; ++k) {
      // Colour is compared with the first pixel's, alpha left out. The break counts a pixel once
      // however many channels differ; more than 92160 of the 921600 must.
      if (texture->pixels[i + k] != texture->pixels[k]) {
        ++differing;
        break;
      }
    }
  }
  EXPECT_GT(differing, static_cast<size_t>(w) * static_cast<size_t>(h) / 10) << "the picture is nearly one colour";
}

// Ten frames are about 0.17 s of game time, so the shot due at 5 s never comes.
TEST(ScreenshotRun, ARunEndingBeforeTheTimeSaysNoScreenshotWasWrittenAndFails) {
  test::TempDir dir;
  std::string png = dir.str() + "/late.png";
  std::string output;
  // A script that goes on to use the picture must hear that there is none.
  ASSERT_EQ(RunGameQuietly("--headless --frames 10 --screenshot " + png + " --at 5 --data-dir " + dir.str() + "/data",
                           output),
            1)
      << output;
  EXPECT_NE(output.find("no screenshot written"), std::string::npos) << output;
  EXPECT_FALSE(std::ifstream(png).good());
}

}  // namespace
