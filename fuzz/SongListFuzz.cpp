// Feeds arbitrary text to the song list reader (a --songs file, or a list fetched from a server).
// Besides never crashing or throwing: a refused list leaves the songs as they were and says why,
// and every song of an accepted one has a name and a layer address that fills in for each layer
// the way the download does it.
#include <fmt/format.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/data/SongCtrl.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  engine::Engine engine;
  SongCtrl* songs = engine.scene().createGameObject("SongCtrl")->addComponent<SongCtrl>();
  const auto before = songs->_songDTOs;
  std::string error;
  const bool accepted = songs->LoadSongList(std::string(fuzz::Text(data, size)), error);
  if (!accepted) {
    fuzz::Check(!error.empty(), "a refused song list says why");
    fuzz::Check(songs->_songDTOs == before, "a refused song list leaves the songs as they were");
    return 0;
  }
  fuzz::Check(!songs->_songDTOs.empty(), "an accepted song list has songs");
  for (const auto& song : songs->_songDTOs) {
    fuzz::Check(song && !song->_name.empty(), "every song has a name");
    for (int layer = 1; layer <= 4; ++layer) {
      const std::string address = fmt::format(fmt::runtime(song->_linkLayer), layer);
      fuzz::Check(address.size() <= song->_linkLayer.size() + 16, "a layer address is the pattern filled in");
    }
  }
  return 0;
}
