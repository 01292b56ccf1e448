// Runs the real executable the way a player or a tool would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TestHost.h"

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

RunResult RunGame(const std::string& args) {
  std::string command = std::string(SHARK_BINARY) + " " + args + " 2>&1";
  RunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
  int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::vector<nlohmann::json> ReadEvents(const std::string& path) {
  std::vector<nlohmann::json> events;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
  return events;
}

TEST(HeadlessRun, RunsTheOpeningSequenceAndExits) {
  test::TempDir dir;
  std::string events = dir.str() + "/events.jsonl";
  RunResult r = RunGame("--headless --frames 600 --data-dir " + dir.str() + "/data --events " + events);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("RefDataMgr Init End!!!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Ran 600 frames"), std::string::npos) << r.output;

  std::vector<nlohmann::json> lines = ReadEvents(events);
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    for (const char* field : {"frame", "t", "match_t", "kind"}) EXPECT_TRUE(line.contains(field)) << field;
  }
  auto firstBus = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["kind"] == "bus"; });
  ASSERT_NE(firstBus, lines.end());
  EXPECT_EQ((*firstBus)["msg"], "Init");
  EXPECT_EQ((*firstBus)["frame"], 1);  // the opening sequence runs on the first frame
  // The log file lives in persistent storage.
  std::ifstream log(dir.str() + "/data/sharkarena.log");
  EXPECT_TRUE(log.good());
}

TEST(HeadlessRun, MalformedCommandLinesGetUsageAndExitCode2) {
  for (const char* args : {"--bogus", "--frames", "--frames nope", "--platform nowhere --headless --frames 1"}) {
    RunResult r = RunGame(args);
    EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
    EXPECT_NE(r.output.find("usage: sharkarena"), std::string::npos) << args;
  }
}

TEST(HeadlessRun, HelpPrintsUsage) {
  RunResult r = RunGame("--help");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.output.find("--headless"), std::string::npos);
}

}  // namespace
