#include "game/shell/LocalSave.h"

#include "engine/prefs/PlayerPrefs.h"

using engine::PlayerPrefs;

int LocalSave::GetInt(std::string_view key, int defaultValue) { return PlayerPrefs::GetInt(key, defaultValue); }
void LocalSave::SetInt(std::string_view key, int value) { PlayerPrefs::SetInt(key, value); }
float LocalSave::GetFloat(std::string_view key, float defaultValue) { return PlayerPrefs::GetFloat(key, defaultValue); }
void LocalSave::SetFloat(std::string_view key, float value) { PlayerPrefs::SetFloat(key, value); }
std::string LocalSave::GetString(std::string_view key, std::string_view defaultValue) {
  return PlayerPrefs::GetString(key, defaultValue);
}
void LocalSave::SetString(std::string_view key, std::string_view value) { PlayerPrefs::SetString(key, value); }
bool LocalSave::GetBool(std::string_view key, bool defaultValue) {
  return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}
void LocalSave::SetBool(std::string_view key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }
bool LocalSave::HasKey(std::string_view key) { return PlayerPrefs::HasKey(key); }
void LocalSave::DeleteAll() { PlayerPrefs::DeleteAll(); }
