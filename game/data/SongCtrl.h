#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/data/SongDTO.h"
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/SingletonComponent.h"

namespace engine {
class AudioSource;
class AudioClip;
}  // namespace engine

class SoundSourceProxy;

/// The layered music: the song list, the five clips of the current song, the sources of the
/// match and the layer counter. Layer 0 starts with play; layers 1 to 3 join at layer 0's
/// position as the player's shark levels up; the music pauses on a loss and resumes after a
/// revive.
class SongCtrl : public SingletonComponent<SongCtrl> {
 public:
  static constexpr const char* levelKey = "level_key";
  static constexpr const char* soundSourcePath = "Gameplay/SoundSource";

  std::vector<std::shared_ptr<const SongDTO>> _songDTOs;
  engine::Weak<engine::AudioSource> _btnSource;
  std::vector<engine::Weak<SoundSourceProxy>> _SoundProxys;
  std::array<std::shared_ptr<const engine::AudioClip>, 5> _LayerClips;
  int _Layer = 0;
  bool _IsContinue = false;

  [[nodiscard]] const std::vector<std::shared_ptr<const SongDTO>>& _SongDTOs() const noexcept { return _songDTOs; }
  [[nodiscard]] engine::AudioSource* _BtnSource() const noexcept { return _btnSource.get(); }

  /// The index of the current song, stored (default 0).
  [[nodiscard]] static int Level();
  /// Where in the song list the stored level points (the list wraps round); -1 for an empty list.
  [[nodiscard]] int CurrentSongIndex() const;
  static void SetLevel(int value);

  void Play(int idLayer, float time);
  void PlayLayer(std::shared_ptr<const engine::AudioClip> clip, float time);
  /// The playback position of layer 0, in seconds.
  [[nodiscard]] float GetTimeSound() const;

  /// The layer rule of a level-up, run by the player's shark right after its level was raised:
  /// from level 3 on, each level-up starts the next layer (up to the fourth) at layer 0's
  /// position, so that it sounds in step with what is playing.
  void OnPlayerLevelUp(int newLevel);

  /// Replaces the song list with one read from JSON text: a list of {"_name", "_linkFull",
  /// "_linkLayer"} records (the layer address holding "{0}" for the layer number). A record that
  /// cannot be used (its name is not a plain file base name, its layer pattern is bad) is
  /// skipped with one error line naming it. When no record is usable, or the text is not such a
  /// list, the list stays as it was and `error` says what is wrong.
  bool LoadSongList(const std::string& jsonText, std::string& error);
  /// Where the packaged song list's "@SONGS@" addresses point: the generated songs folder.
  static std::string GeneratedSongsFolder();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void Init(const MsgArgs& objs);
  void Play(const MsgArgs& objs);
  void Lose(const MsgArgs& objs);
  void Continue(const MsgArgs& objs);
  void ResetResource(const MsgArgs& objs);
  /// Gives the button sound source the generated click when it has no clip of its own.
  void LoadClickSound(const std::string& folder);
};
