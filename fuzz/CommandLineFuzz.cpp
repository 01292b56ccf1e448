// Feeds arbitrary argument lists (the input split at NUL bytes) to the command-line parser, as a
// launcher script or a typing player would. Besides never crashing or throwing: a refused line
// says why, and an accepted one holds only values the game can use.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  std::vector<std::string> args;  // as main() passes them: without the program name
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\0', start), text.size());
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  Options options;
  std::string error;
  const bool accepted = ParseCommandLine(args, options, error);
  if (!accepted) {
    fuzz::Check(!error.empty(), "a refused command line says why");
    return 0;
  }
  fuzz::Check(!options.duration || (std::isfinite(*options.duration) && *options.duration > 0),
              "a match lasts a finite, positive time");
  fuzz::Check(!options.matches || *options.matches > 0, "at least one match is played");
  fuzz::Check(!options.frames || (*options.frames >= 0 && *options.frames <= kMaxFrames),
              "a frame count is within its range");
  fuzz::Check(!options.screenshotAt || (*options.screenshotAt >= 0 && *options.screenshotAt <= kMaxScreenshotSeconds),
              "a screenshot time lies within the longest run");
  return 0;
}
