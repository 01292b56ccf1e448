// The platform libraries only some runs need are opened when a run first needs them: a headless
// start loads none of them, and a machine where one is missing or broken still plays.
#include <gtest/gtest.h>

#include <string>

#include "support/Files.h"
#include "support/GameRun.h"
#include "support/ScopedEnv.h"
#include "support/TestHost.h"

namespace {

int Occurrences(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

TEST(PlatformLibraries, AHeadlessStartLoadsNeitherTheNetworkNorTheWindowLibrary) {
  test::TempDir dir;
  test::RunResult r;
  {
    test::ScopedEnv trace{{"LD_DEBUG", "libs"}};  // the dynamic loader names every library it maps
    r = test::RunGame("--headless --frames 60 --data-dir " + dir.str() + "/data");
  }
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_NE(r.output.find("calling init: "), std::string::npos) << "no loader trace\n" << r.output;
  for (const char* library : {"libcurl.so", "libSDL2-2.0.so"}) {
    EXPECT_EQ(r.output.find(library), std::string::npos) << library << "\n" << r.output;
  }
}

TEST(PlatformLibraries, WithoutLibcurlThePackagedSongsPlayAndOnlyWebAddressesFailWithTheReason) {
  test::TempDir dir;
  // An empty file where the loader looks first stands for a broken libcurl.
  test::WriteBytes(dir.path() / "libcurl.so.4", "");
  const std::string events = dir.str() + "/events.jsonl";
  const std::string webSongs = dir.str() + "/web-songs.json";
  test::WriteBytes(webSongs, R"([{"_name": "Web", "_linkFull": "http://127.0.0.1:9/Web.mp3",)"
                             R"( "_linkLayer": "https://127.0.0.1:9/Web{0}.mp3"}])");
  struct Case {
    std::string songs;  // extra flags
    int exitCode;
    const char* says;
    int networkLines;  // "No network: libcurl cannot be loaded"
  };
  for (const Case& c :
       {Case{"", 0, "Match 1: ", 0},
        Case{"--songs " + webSongs, 1,
             "Autoplay: the song could not be fetched and loaded in 4 tries; ending the run", 1}}) {
    SCOPED_TRACE(c.songs);
    test::RunResult r;
    {
      test::ScopedEnv broken{{"LD_LIBRARY_PATH", dir.str()}};
      r = test::RunGame("--headless --autoplay --seed 1 --duration 6 --events " + events + " --data-dir " +
                        dir.str() + "/data " + c.songs);
    }
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(Occurrences(r.output, "No network: libcurl cannot be loaded ("), c.networkLines) << r.output;
    const auto downloads = test::EventsOfKind(events, "download");
    ASSERT_FALSE(downloads.empty()) << r.output;
    for (const auto& d : downloads) {
      if (c.exitCode == 0) {
        EXPECT_EQ(d["outcome"], "ok") << d.dump();
        continue;
      }
      EXPECT_EQ(d["outcome"], "error") << d.dump();
      EXPECT_NE(
          d["reason"].get<std::string>().find("libcurl cannot be loaded (" + dir.str() + "/libcurl.so.4"),
          std::string::npos)
          << d.dump();
    }
  }
}

TEST(PlatformLibraries, WithoutSdl2TheGameSaysSoOnceAndRunsHeadlessAsWithoutADisplay) {
  test::TempDir dir;
  test::WriteBytes(dir.path() / "libSDL2-2.0.so.0", "");
  test::RunResult r;
  {
    // A display is named, so the game tries its window and finds no SDL2 to open it with.
    test::ScopedEnv broken{{"LD_LIBRARY_PATH", dir.str()}, {"DISPLAY", ":9876"}};
    r = test::RunGame("--frames 5 --data-dir " + dir.str() + "/data");
  }
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Occurrences(r.output, "SDL2 cannot be loaded"), 1) << r.output;
  const std::string line = "No window (SDL2 cannot be loaded: " + dir.str() + "/libSDL2-2.0.so.0";
  EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("running headless"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Ran 5 frames (0.08 s of game time)"), std::string::npos) << r.output;
}

}  // namespace
