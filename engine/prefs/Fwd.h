#pragma once

namespace engine {
class Preferences;
class PrefsFile;
class PrefsSaver;
}  // namespace engine
