/*
 * Registers the song record and the two sound components under the names that templates and
 * configuration assets use. The quoted strings are the data's side of each binding: changing one
 * breaks existing assets, while renaming a member does not.
 */
#include "game/data/MusicTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioSource.h"
#include "game/data/SongCtrl.h"
#include "game/data/SongDTO.h"
#include "game/data/SoundSourceProxy.h"

void RegisterMusicTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  TypeRegistry::RegisterConfig<SongDTO>("SongDTO", [](FieldBinder<SongDTO>& b) {
    b.field("_name", &SongDTO::_name).field("_linkFull", &SongDTO::_linkFull).field("_linkLayer", &SongDTO::_linkLayer);
  });
  TypeRegistry::RegisterComponent<SoundSourceProxy>(
      "SoundSourceProxy", [](FieldBinder<SoundSourceProxy>& b) { b.field("audioSource", &SoundSourceProxy::audioSource); });
  TypeRegistry::RegisterComponent<SongCtrl>("SongCtrl", [](FieldBinder<SongCtrl>& b) {
    // SongCtrl::awake() later replaces this list with expanded, checked copies.
    b.field("_songDTOs", &SongCtrl::_songDTOs).field("_btnSource", &SongCtrl::_btnSource);
  });
}
