#pragma once
#include <fmt/format.h>

#include <string>
#include <string_view>

/// The game's stored settings: a static wrapper over the stored preferences, plus the keys the
/// game keeps and their defaults (the player's persisted data on the device).
class LocalSave {
 public:
  // Keys, with the value each has when it was never stored.
  static constexpr const char* SoundKey = "sound_key";  // int, > 0 means on
  static constexpr int SoundDefault = 1;
  static constexpr const char* VibrateKey = "vibrate_key";  // int, > 0 means on
  static constexpr int VibrateDefault = 1;
  static constexpr const char* NameKey = "name_key";  // the player's nick name
  static constexpr const char* NameDefault = "You";
  static constexpr const char* LevelKey = "level_key";  // index of the current song
  static constexpr int LevelDefault = 0;
  static constexpr const char* OpenSessionKey = "quellio_open_session";  // app starts counted by the analytics kit
  static constexpr int OpenSessionDefault = 0;

  static int GetInt(std::string_view key, int defaultValue);
  /// The same with the text form of `obj` as the key.
  template <class T>
  static int GetInt(const T& obj, int defaultValue) {
    return GetInt(std::string_view(fmt::format("{}", obj)), defaultValue);
  }
  static void SetInt(std::string_view key, int value);
  template <class T>
  static void SetInt(const T& obj, int value) {
    SetInt(std::string_view(fmt::format("{}", obj)), value);
  }
  static float GetFloat(std::string_view key, float defaultValue);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static void SetString(std::string_view key, std::string_view value);
  /// True exactly when the stored int (or the default, as 1 or 0) equals 1.
  static bool GetBool(std::string_view key, bool defaultValue);
  static void SetBool(std::string_view key, bool value);
  static bool HasKey(std::string_view key);
  static void DeleteAll();
};
