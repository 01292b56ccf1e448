#include "game/data/SongCtrl.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/data/SoundSourceProxy.h"
#include "game/shell/LocalSave.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/Send.h"

namespace {
using Handler = void (SongCtrl::*)(const MsgArgs&);
}

namespace {

// Song names become file names in the data folder ("<name>1.mp3" ...), so a name is a plain base
// name: nothing that could lead out of the folder or confuse the file system.
constexpr size_t kMaxNameBytes = 100;
// Widths and precisions in a layer address pattern are formatted as asked: a huge one would
// allocate that many characters.
constexpr unsigned kMaxFieldNumber = 32;
constexpr size_t kMaxLinkBytes = 2048;

bool CheckName(const std::string& name, std::string& error) {
  if (name.empty()) {
    error = "it has no _name";
  } else if (name.size() > kMaxNameBytes) {
    error = fmt::format("its _name is longer than {} bytes", kMaxNameBytes);
  } else if (name.find_first_of("/\\") != std::string::npos) {
    error = "its _name holds a path separator";
  } else if (name.find("..") != std::string::npos || name == ".") {
    error = "its _name holds \"..\" or is \".\"";
  } else if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    error = "its _name holds a control character";
  } else {
    return true;
  }
  return false;
}

// The replacement fields of a fmt pattern must stay small: no field inside a field (a width
// taken from an argument) and no width or precision above kMaxFieldNumber after a field's colon.
bool CheckPatternFields(std::string_view pattern, std::string& error) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '{') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
      ++i;
      continue;
    }
    size_t end = pattern.find_first_of("{}", i + 1);
    if (end == std::string_view::npos || pattern[end] == '{') {
      error = "a field of it is not closed or holds another field";
      return false;
    }
    std::string_view field = pattern.substr(i + 1, end - i - 1);
    size_t colon = field.find(':');
    std::string_view layout = colon == std::string_view::npos ? std::string_view{} : field.substr(colon + 1);
    unsigned number = 0;
    for (char c : layout) {
      if (c < '0' || c > '9') {
        number = 0;
        continue;
      }
      number = std::min(number * 10 + static_cast<unsigned>(c - '0'), 100000u);
      if (number > kMaxFieldNumber) {
        error = fmt::format("a width or precision above {} in {{{}}}", kMaxFieldNumber, field);
        return false;
      }
    }
    i = end;
  }
  return true;
}

// A song record fit to use: a plain file base name, and a layer address that takes the layer number.
bool CheckSong(const SongDTO& song, std::string& error) {
  if (!CheckName(song._name, error)) return false;
  if (song._linkLayer.size() > kMaxLinkBytes || song._linkFull.size() > kMaxLinkBytes) {
    error = fmt::format("an address is longer than {} bytes", kMaxLinkBytes);
    return false;
  }
  std::string problem;
  if (!CheckPatternFields(song._linkLayer, problem)) {
    error = "_linkLayer '" + song._linkLayer + "' is not an address pattern: " + problem;
    return false;
  }
  try {
    (void)fmt::format(fmt::runtime(song._linkLayer), 1);
  } catch (const fmt::format_error& e) {
    error = "_linkLayer '" + song._linkLayer + "' is not an address pattern: " + e.what();
    return false;
  }
  if (song._linkLayer.find("{0}") == std::string::npos) {
    error = "_linkLayer has no {0} for the layer number";
    return false;
  }
  return true;
}

// The records of `list` fit to use; each other one is named in one error line.
std::vector<std::shared_ptr<const SongDTO>> UsableSongs(std::vector<std::shared_ptr<const SongDTO>> list) {
  std::vector<std::shared_ptr<const SongDTO>> usable;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    std::string error;
    if (CheckSong(*list[i], error)) {
      usable.push_back(std::move(list[i]));
    } else {
      // The name is shown quoted and cut short: it may be anything, of any length.
      const std::string& name = list[i]->_name;
      std::string shown = name.size() > 40 ? name.substr(0, 40) + "..." : name;
      engine::Log::Error(fmt::format("Song list: entry {} ({}) is skipped: {}", i + 1,
                                     nlohmann::json(shown).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace),
                                     error));
    }
  }
  return usable;
}

// `folder` as the path of a file:// address: a game installed under "My Games" or beside a '#'
// would otherwise hand the network layer an address that names another file, or none.
std::string AddressPath(const std::string& folder) {
  std::string path;
  for (const char c : folder) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      path += c;
    } else {
      path += fmt::format("%{:02X}", byte);
    }
  }
  return path;
}

std::string Expand(std::string link, const std::string& folder) {
  const std::string path = AddressPath(folder);
  for (size_t at = link.find("@SONGS@"); at != std::string::npos; at = link.find("@SONGS@", at + path.size())) {
    link.replace(at, 7, path);
  }
  return link;
}

}  // namespace

std::string SongCtrl::GeneratedSongsFolder() {
#ifdef __EMSCRIPTEN__
  return "songs";  // served next to the page
#else
  return engine::Application::dataPath() + "/songs";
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
    songs.push_back(std::make_shared<SongDTO>(SongDTO{text("_name"), text("_linkFull"), text("_linkLayer")}));
  }
  songs = UsableSongs(std::move(songs));
  if (songs.empty()) {
    error = "no entry of the list is a usable song";
    return false;
  }
  _songDTOs = std::move(songs);
  return true;
}

void SongCtrl::awake() {
  SingletonComponent<SongCtrl>::awake();
  // The packaged list points at the generated content; bad records are dropped with a line.
  const std::string folder = GeneratedSongsFolder();
  std::vector<std::shared_ptr<const SongDTO>> expanded;
  for (const auto& song : _songDTOs) {
    if (!song) continue;
    expanded.push_back(std::make_shared<SongDTO>(
        SongDTO{song->_name, Expand(song->_linkFull, folder), Expand(song->_linkLayer, folder)}));
  }
  _songDTOs = UsableSongs(std::move(expanded));
  _SoundProxys.reserve(_LayerClips.size());  // the layers join during play
  LoadClickSound(folder);
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Init)));
  Send::RegisterMsg(SendType::Play, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Play)));
  Send::RegisterMsg(SendType::Lose, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Lose)));
  Send::RegisterMsg(SendType::Continue, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::Continue)));
  Send::RegisterMsg(SendType::ResetResource, BroadcastCallBack(this, static_cast<Handler>(&SongCtrl::ResetResource)));
}

void SongCtrl::LoadClickSound(const std::string& folder) {
  engine::AudioSource* source = _btnSource.get();
  if (!source || source->clip) return;  // a template may bring its own
  std::string error;
  source->clip = engine::AudioClip::LoadFile(folder + "/click.mp3", error);
  if (!source->clip) engine::Log::Warning("Button click: " + error + "; the buttons stay silent");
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
