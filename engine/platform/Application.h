#pragma once
#include <string>
#include <string_view>

namespace engine {

/// Numbers of the platforms the game knows (the runtime-platform numbering its services use).
enum class RuntimePlatform : int {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
  LinuxEditor = 16,
};

/// Facts about the running application, set by the host at start-up.
class Application {
 public:
  static int targetFrameRate() noexcept;
  static void setTargetFrameRate(int fps) noexcept;

  static RuntimePlatform platform() noexcept;
  static void setPlatform(RuntimePlatform p) noexcept;
  /// "android", "ios", "osx-editor", "windows-editor", "linux", ... or a number; nullopt-like
  /// false when the name is unknown.
  static bool ParsePlatform(std::string_view name, RuntimePlatform& out);

  /// The folder for files that must survive restarts (preferences, songs, databases, logs).
  static const std::string& persistentDataPath() noexcept;
  static void setPersistentDataPath(std::string path);
  /// The default persistent folder: $XDG_DATA_HOME/sharkarena, else ~/.local/share/sharkarena.
  static std::string DefaultPersistentDataPath();

  /// The packaged files' folder (holding Resources/, StreamingAssets/ and songs/), found beside
  /// the executable (DataFolder) unless set; empty when it was not found.
  static const std::string& dataPath() noexcept;
  static void setDataPath(std::string path);
  /// Searches for the packaged files again and makes them the data path; false with `error`
  /// naming every folder tried. A bad SHARKARENA_ASSETS_DIR that the search got past is warned of.
  [[nodiscard]] static bool LocateDataPath(std::string& error);
  static std::string streamingAssetsPath();

  static bool isDebugBuild() noexcept;
  static bool isHeadless() noexcept;
  static void setHeadless(bool headless) noexcept;

  /// The process's peak resident memory in MB since the last call (since start for the first),
  /// and starts the next such window; 0 where the system does not tell.
  static double TakePeakResidentMB();
  /// Has the C library give every block of 128 KB or more pages of its own, handed back to the
  /// system when freed (glibc otherwise raises that bound as large blocks are freed and then
  /// keeps them in its heaps). Call once, first thing.
  static void KeepLargeBlocksApart() noexcept;

  /// Asks the host to end the loop after the current frame.
  static void Quit();
};

}  // namespace engine
