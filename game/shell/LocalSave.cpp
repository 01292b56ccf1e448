/*
 * Passes typed reads and writes straight to the engine's preferences, keeping no copy of its own.
 * Booleans have no stored type and travel as the ints 1 and 0.
 */
#include "game/shell/LocalSave.h"

#include "engine/prefs/Preferences.h"

using engine::Preferences;

int LocalSave::GetInt(std::string_view key, int defaultValue) { return Preferences::GetInt(key, defaultValue); }
void LocalSave::SetInt(std::string_view key, int value) { Preferences::SetInt(key, value); }
float LocalSave::GetFloat(std::string_view key, float defaultValue) { return Preferences::GetFloat(key, defaultValue); }
void LocalSave::SetFloat(std::string_view key, float value) { Preferences::SetFloat(key, value); }
std::string LocalSave::GetString(std::string_view key, std::string_view defaultValue) {
  return Preferences::GetString(key, defaultValue);
}
void LocalSave::SetString(std::string_view key, std::string_view value) { Preferences::SetString(key, value); }
bool LocalSave::GetBool(std::string_view key, bool defaultValue) {
  // A stored 2 reads as false here, although the sound and vibrate keys count anything above 0 as
  // on. Read those with GetInt.
  return Preferences::GetInt(key, defaultValue ? 1 : 0) == 1;
}
void LocalSave::SetBool(std::string_view key, bool value) { Preferences::SetInt(key, value ? 1 : 0); }
bool LocalSave::HasKey(std::string_view key) { return Preferences::HasKey(key); }
// Clears the whole preference store, not just the keys named in this class.
void LocalSave::DeleteAll() { Preferences::DeleteAll(); }
