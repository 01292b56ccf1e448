/*
 * Copies each finished line into one newline-separated buffer when asked, then appends it to the
 * file; kept() later splits that buffer back into lines.
 */
#include "engine/platform/StoredLines.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {
// Room for a few hundred lines before the kept ones first need more.
constexpr size_t kKeptStart = 64 * 1024;
}  // namespace

StoredLines::StoredLines(std::string folder, std::string label)
    : folder_(std::move(folder)), label_(std::move(label)) {}

std::string StoredLines::file() const {
  const std::string& storage = Application::persistentDataPath();
  return storage.empty() ? std::string() : (std::filesystem::path(storage) / folder_ / "events.jsonl").string();
}

void StoredLines::write(bool keep) {
  if (keep) {
    if (kept_.capacity() < kKeptStart) kept_.reserve(kKeptStart);
    kept_ += line_.text();
    kept_ += '\n';
  }
  const std::string& storage = Application::persistentDataPath();
  if (storage.empty()) return;
  // The path is rebuilt only when the storage folder changes, so ordinary writes build no path
  // strings.
  if (storage != storage_) {
    storage_ = storage;
    path_ = file();
  }
  // Later writes still try the append after a failure; only the warning is held back, until
  // reset().
  if (!out_.appendLine(path_, line_.text(), storage_) && !failureReported_) {
    failureReported_ = true;
    Log::Warning(label_ + ": cannot write " + path_ + "; events stay in memory");
  }
}

// The views point into kept_, so a later write(true) or reset() invalidates them. A buffer of
// "a\nb\n" gives "a" and "b".
std::vector<std::string_view> StoredLines::kept() const {
  std::vector<std::string_view> lines;
  std::string_view rest = kept_;
  for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return lines;
}

void StoredLines::reset() {
  kept_.clear();
  failureReported_ = false;
  out_.close();
}

}  // namespace engine
