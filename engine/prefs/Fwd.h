#pragma once

namespace engine {
class PlayerPrefs;
class PrefsFile;
class PrefsSaver;
}  // namespace engine
