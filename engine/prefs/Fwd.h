/*
 * Lets headers name the preferences classes without including their definitions.
 */
#pragma once

namespace engine {
class FolderLock;
class Preferences;
class PrefsFile;
class PrefsSaver;
}  // namespace engine
