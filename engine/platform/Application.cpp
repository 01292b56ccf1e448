#include "engine/platform/Application.h"

#include <fmt/format.h>

#include <charconv>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine {

namespace {
// The browser build packs its files at a fixed place in its virtual file system; a native build
// looks for them beside its executable, so that its tree can move.
std::string DefaultDataPath() {
#ifdef SHARK_ASSETS_DIR
  return SHARK_ASSETS_DIR;
#else
  return DataFolder::Find(DataFolder::RunningExecutable(), std::getenv(DataFolder::kOverrideVariable)).folder;
#endif
}

struct AppState {
  int targetFrameRate = -1;
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string persistentDataPath;
  std::string dataPath = DefaultDataPath();
  bool headless = true;
};
// Built on the first call, so it can be used even while other globals are still being initialised.
AppState& S() {
  static AppState s;
  return s;
}
}  // namespace

int Application::targetFrameRate() noexcept { return S().targetFrameRate; }
void Application::setTargetFrameRate(int fps) noexcept { S().targetFrameRate = fps; }
RuntimePlatform Application::platform() noexcept { return S().platform; }
void Application::setPlatform(RuntimePlatform p) noexcept { S().platform = p; }

bool Application::ParsePlatform(std::string_view name, RuntimePlatform& out) {
  struct Named {
    std::string_view name;
    RuntimePlatform platform;
  };
  static constexpr Named kNames[] = {
      {"android", RuntimePlatform::Android},       {"ios", RuntimePlatform::IPhonePlayer},
      {"iphone", RuntimePlatform::IPhonePlayer},    {"osx-editor", RuntimePlatform::OSXEditor},
      {"macos-editor", RuntimePlatform::OSXEditor}, {"osx", RuntimePlatform::OSXPlayer},
      {"windows-editor", RuntimePlatform::WindowsEditor}, {"windows", RuntimePlatform::WindowsPlayer},
      {"linux", RuntimePlatform::LinuxPlayer},      {"linux-editor", RuntimePlatform::LinuxEditor},
  };
  // Names match exactly, upper and lower case included, and several names may lead to the same
  // platform.
  for (const Named& n : kNames) {
    if (n.name == name) {
      out = n.platform;
      return true;
    }
  }
  // The whole text has to be one number: "11" gives Android, while "11x", "-1" and an empty name
  // return false and leave `out` untouched. Numbers the enum does not list are accepted as well.
  int number = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (ec == std::errc() && end == name.data() + name.size() && number >= 0) {
    out = static_cast<RuntimePlatform>(number);
    return true;
  }
  return false;
}

const std::string& Application::persistentDataPath() noexcept { return S().persistentDataPath; }
void Application::setPersistentDataPath(std::string path) { S().persistentDataPath = std::move(path); }

std::string Application::DefaultPersistentDataPath() {
  // A variable that is set but empty counts as unset, otherwise the path would begin at the file
  // system root.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/sharkarena";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/sharkarena";
  return ".sharkarena";
}

const std::string& Application::dataPath() noexcept { return S().dataPath; }
void Application::setDataPath(std::string path) { S().dataPath = std::move(path); }

bool Application::LocateDataPath([[maybe_unused]] std::string& error) {
#ifdef SHARK_ASSETS_DIR
  S().dataPath = SHARK_ASSETS_DIR;
  return true;
#else
  const DataFolder::Search search =
      DataFolder::Find(DataFolder::RunningExecutable(), std::getenv(DataFolder::kOverrideVariable));
  if (search.folder.empty()) {
    error = DataFolder::Failure(search);
    return false;
  }
  if (!search.overrideProblem.empty()) {
    Log::Warning(fmt::format("{} does not hold the game's files: {}; using {}", DataFolder::kOverrideVariable,
                             search.overrideProblem, search.folder));
  }
  S().dataPath = search.folder;
  return true;
#endif
}
std::string Application::streamingAssetsPath() { return S().dataPath + "/StreamingAssets"; }

bool Application::isDebugBuild() noexcept {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

bool Application::isHeadless() noexcept { return S().headless; }

void Application::KeepLargeBlocksApart() noexcept {
#if defined(__GLIBC__)
  // Measured in a window under Xvfb, twenty short matches: a song's rings (five of 512 KB a
  // match, made on the loading threads and freed by the next song) and the renderer's large
  // blocks stayed in the heaps of whichever threads made them, and the peak rose 7.9 MB from
  // the second match to the twentieth; with a fixed bound 3.4 MB. A headless match's CPU time
  // did not move (55 ms either way).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

double Application::TakePeakResidentMB() {
#ifdef __linux__
  double peakKb = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      // Skips the six characters of the label; strtod passes over the blanks and stops at the
      // unit, so 204800 kB comes back as 200 MB.
      peakKb = std::strtod(line.c_str() + 6, nullptr);
      break;
    }
  }
  // "5" resets the peak to the current size (Linux 4.0 and later; ignored before).
  std::ofstream("/proc/self/clear_refs") << "5";
  return peakKb / 1024;
#else
  return 0;
#endif
}
void Application::setHeadless(bool headless) noexcept { S().headless = headless; }

void Application::Quit() {
  // Without an engine there is no loop to end, and the call does nothing.
  if (Engine::Exists()) Engine::Get().requestQuit();
}

}  // namespace engine
