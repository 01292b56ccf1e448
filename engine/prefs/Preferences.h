#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// The game's stored preferences: ints, floats and strings by key, kept in one file,
/// `<folder>/prefs.json` (format in PrefsFile.h), in the persistent storage folder.
///
/// A getter finds a value only under its own kind: GetInt on a key that holds a string or a
/// float gives the default. Setting a key of another kind replaces it. Every save writes the
/// whole store with WriteFileAtomically, so a crash leaves the previous or the new file, never a
/// broken one. PrefsSaver saves at the end of each frame that changed something; Close saves
/// at quit. Main thread only.
class Preferences {
 public:
  static constexpr std::string_view kFileName = "prefs.json";

  /// Loads `folder`/prefs.json in place of whatever the store held, closing an open store first.
  /// No file: an empty store. A file that cannot be read or is damaged is renamed aside to
  /// `prefs.json.broken-<UTC time>[-n]` (never over an earlier one), reported in one error line,
  /// and the store starts empty; then returns false.
  ///
  /// One process writes a folder: Open takes the folder's FolderLock, and the holder clears the
  /// temporary files that killed writes and downloads left there. When another process holds it,
  /// the store loads as usual, says so in one warning line and never saves (changes live in
  /// memory for this run).
  static bool Open(const std::string& folder);
  /// Open, and this process holds the folder's writer lock.
  [[nodiscard]] static bool IsWriter() noexcept;
  /// Saves if something changed, then empties the store and forgets the folder.
  static void Close();
  [[nodiscard]] static bool IsOpen() noexcept;
  /// The file the store lives in; empty while closed.
  [[nodiscard]] static const std::string& filePath() noexcept;

  [[nodiscard]] static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  [[nodiscard]] static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  /// Infinities and NaN cannot be stored: they are reported and the key keeps its value.
  static void SetFloat(std::string_view key, float value);
  [[nodiscard]] static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  /// Keys (for every setter) and values must be valid UTF-8; others are reported and not stored.
  static void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  /// Writes the whole store now if it changed since it was loaded or last saved. True when the
  /// file matches the store; false while closed or when the write failed (reported once until a
  /// save succeeds again; the changes stay in memory for the next try).
  static bool Save();

 private:
  friend class PrefsSaver;
  /// Moves on with every change, so a watcher can tell whether anything changed since it looked.
  static uint64_t Revision() noexcept;
};

}  // namespace engine
