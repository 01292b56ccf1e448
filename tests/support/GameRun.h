#pragma once
// Runs the real executable the way a player or a tool would, and reads its events file.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

/// `shell` runs before the game in the same shell (limits, traps): "ulimit -f 64; ".
inline RunResult RunGame(const std::string& args, const std::string& shell = {}) {
  std::string command = shell + std::string(SHARK_BINARY) + " " + args + " 2>&1";
  RunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
  int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

/// One JSON object a line; a line that does not parse is kept as a null entry.
inline std::vector<nlohmann::json> ReadEvents(const std::string& path) {
  std::vector<nlohmann::json> events;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line, nullptr, false));
  return events;
}

/// The events of one kind, in file order.
inline std::vector<nlohmann::json> EventsOfKind(const std::string& path, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (nlohmann::json& e : ReadEvents(path)) {
    if (e.is_object() && e["kind"] == kind) out.push_back(std::move(e));
  }
  return out;
}

}  // namespace test
