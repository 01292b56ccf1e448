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

TEST(PlatformLibraries, AHeadlessStartLoadsNoNetworkLibrary) {
  test::TempDir dir;
  test::RunResult r;
  {
    test::ScopedEnv trace{{"LD_DEBUG", "libs"}};  // the dynamic loader names every library it maps
    r = test::RunGame("--headless --frames 60 --data-dir " + dir.str() + "/data");
  }
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_NE(r.output.find("calling init: "), std::string::npos) << "no loader trace\n" << r.output;
  EXPECT_EQ(r.output.find("libcurl.so"), std::string::npos) << r.output;
}

TEST(PlatformLibraries, WithoutLibcurlEveryRequestFailsWithTheReasonAndTheGameRunsOffline) {
  test::TempDir dir;
  // An empty file where the loader looks first stands for a broken libcurl.
  test::WriteBytes(dir.path() / "libcurl.so.4", "");
  const std::string events = dir.str() + "/events.jsonl";
  test::RunResult r;
  {
    test::ScopedEnv broken{{"LD_LIBRARY_PATH", dir.str()}};
    r = test::RunGame("--headless --autoplay --seed 1 --duration 6 --events " + events + " --data-dir " +
                      dir.str() + "/data");
  }
  // The bot cannot fetch its song and ends its run, as it does with no network at all.
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("Autoplay: the song could not be fetched and loaded in 4 tries; ending the run"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(Occurrences(r.output, "No network: libcurl cannot be loaded ("), 1) << r.output;
  const auto downloads = test::EventsOfKind(events, "download");
  ASSERT_FALSE(downloads.empty()) << r.output;
  for (const auto& d : downloads) {
    EXPECT_EQ(d["outcome"], "error") << d.dump();
    EXPECT_NE(d["reason"].get<std::string>().find("libcurl cannot be loaded (" + dir.str() + "/libcurl.so.4"),
              std::string::npos)
        << d.dump();
  }
}

}  // namespace
