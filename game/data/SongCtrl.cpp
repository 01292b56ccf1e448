#include "game/data/SongCtrl.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/data/SoundSourceProxy.h"
#include "game/shell/LocalSave.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/Send.h"

namespace {
using Handler = void (SongCtrl::*)(const MsgArgs&);
}

namespace {

// A song record fit to use: the layer address must take the layer number.
bool CheckSong(const SongDTO& song, std::string& error) {
  if (song._name.empty()) {
    error = "a song without a _name";
    return false;
  }
  try {
    (void)fmt::format(fmt::runtime(song._linkLayer), 1);
  } catch (const fmt::format_error& e) {
    error = "song " + song._name + ": _linkLayer '" + song._linkLayer + "' is not an address pattern: " + e.what();
    return false;
  }
  if (song._linkLayer.find("{0}") == std::string::npos) {
    error = "song " + song._name + ": _linkLayer has no {0} for the layer number";
    return false;
  }
  return true;
}

std::string Expand(std::string link, const std::string& folder) {
  for (size_t at = link.find("@SONGS@"); at != std::string::npos; at = link.find("@SONGS@", at + folder.size())) {
    link.replace(at, 7, folder);
  }
  return link;
}

}  // namespace

std::string SongCtrl::GeneratedSongsFolder() {
#ifdef SHARK_SONGS_DIR
  return SHARK_SONGS_DIR;
#else
  return "songs";
#endif
}

bool SongCtrl::LoadSongList(const std::string& jsonText, std::string& error) {
  nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
  if (j.is_discarded() || !j.is_array() || j.empty()) {
    error = "expected a JSON list of songs";
    return false;
  }
  std::vector<std::shared_ptr<const SongDTO>> songs;
  for (const auto& item : j) {
    auto text = [&](const char* key) -> std::string {
      return item.is_object() && item.contains(key) && item[key].is_string() ? item[key].get<std::string>() : "";
    };
    auto song = std::make_shared<SongDTO>(SongDTO{text("_name"), text("_linkFull"), text("_linkLayer")});
    if (!CheckSong(*song, error)) return false;
    songs.push_back(std::move(song));
  }
  _songDTOs = std::move(songs);
  return true;
}

void SongCtrl::awake() {
  SingletonComponent<SongCtrl>::awake();
  // The packaged list points at the generated content; bad records are dropped with a line.
  const std::string folder = GeneratedSongsFolder();
  std::vector<std::shared_ptr<const SongDTO>> usable;
  for (const auto& song : _songDTOs) {
    if (!song) continue;
    auto expanded = std::make_shared<SongDTO>(
        SongDTO{song->_name, Expand(song->_linkFull, folder), Expand(song->_linkLayer, folder)});
    std::string error;
    if (CheckSong(*expanded, error)) {
      usable.push_back(std::move(expanded));
    } else {
      engine::Log::Error("Song list: " + error);
    }
  }
  _songDTOs = std::move(usable);
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Init)));
  Send::RegisterMsg(SendType::Play, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Play)));
  Send::RegisterMsg(SendType::Lose, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Lose)));
  Send::RegisterMsg(SendType::Continue, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Continue)));
  Send::RegisterMsg(SendType::ResetResource, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::ResetResource)));
}

void SongCtrl::onDestroy() {
  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Init)));
  Send::UnregisterMsg(SendType::Play, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Play)));
  Send::UnregisterMsg(SendType::Lose, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Lose)));
  Send::UnregisterMsg(SendType::Continue, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Continue)));
  Send::UnregisterMsg(SendType::ResetResource, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::ResetResource)));
}

int SongCtrl::Level() { return LocalSave::GetInt(levelKey, LocalSave::LevelDefault); }

void SongCtrl::SetLevel(int value) { LocalSave::SetInt(levelKey, value); }

void SongCtrl::Init(const MsgArgs&) {
  _Layer = 0;
  _SoundProxys.clear();  // the sources themselves went back to the pool at the reset
  _IsContinue = false;
  // One source per layer, made before play rather than at the level-ups that start them.
  if (ObjectPool* pool = ObjectPool::Instance.get()) pool->Prewarm(soundSourcePath, 4);
}

void SongCtrl::Play(const MsgArgs&) {
  if (!_IsContinue) {
    Play(0, 0);
    return;
  }
  for (const auto& proxy : _SoundProxys) {
    if (SoundSourceProxy* p = proxy.get()) p->Continue();
  }
}

void SongCtrl::Lose(const MsgArgs&) {
  for (const auto& proxy : _SoundProxys) {
    if (SoundSourceProxy* p = proxy.get()) p->Pause();
  }
}

void SongCtrl::Continue(const MsgArgs&) { _IsContinue = true; }

void SongCtrl::ResetResource(const MsgArgs&) {
  for (const auto& proxy : _SoundProxys) {
    if (SoundSourceProxy* p = proxy.get()) p->ResetResource();
  }
}

void SongCtrl::Play(int idLayer, float time) {
  if (idLayer < 0 || idLayer >= static_cast<int>(_LayerClips.size())) return;
  PlayLayer(_LayerClips[static_cast<size_t>(idLayer)], time);
  if (engine::EventLog::enabled()) engine::EventLog::Write("layer", {{"layer", idLayer}, {"position", time}});
}

void SongCtrl::PlayLayer(std::shared_ptr<const engine::AudioClip> clip, float time) {
  ObjectPool* pool = ObjectPool::Instance.get();
  engine::GameObject* go = pool ? pool->GetObj(soundSourcePath) : nullptr;
  SoundSourceProxy* proxy = go ? go->getComponent<SoundSourceProxy>() : nullptr;
  if (!proxy) {
    engine::Log::Error(std::string("No sound source from the pool key ") + soundSourcePath);
    return;
  }
  go->setActive(true);
  proxy->Play(std::move(clip), time);
  _SoundProxys.emplace_back(proxy);
}

void SongCtrl::OnPlayerLevelUp(int newLevel) {
  if (newLevel < 3 || _Layer > 2) return;
  ++_Layer;
  Play(_Layer, GetTimeSound());
}

float SongCtrl::GetTimeSound() const {
  SoundSourceProxy* first = _SoundProxys.empty() ? nullptr : _SoundProxys.front().get();
  return first ? first->GetTime() : 0.0f;
}

int SongCtrl::CurrentSongIndex() const {
  const int n = static_cast<int>(_songDTOs.size());
  return n == 0 ? -1 : ((Level() % n) + n) % n;
}
