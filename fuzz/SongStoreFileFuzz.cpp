// Opens song progress databases made of arbitrary bytes, as a damaged disk or an edited file
// would leave them: the versioned store (gamedata.db, with its migration) and the plain one
// (song_db1.db). Besides never crashing: the store always ends up open, its songs answer or fail
// with a database error, and a file that had to be set aside keeps the bytes it held.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/db/DatabaseError.h"
#include "engine/platform/Application.h"
#include "game/data/DataCtrl.h"
#include "game/data/DataMgr.h"
#include "game/shell/ISingleton.h"
#include "support/FuzzCheck.h"

namespace {

namespace fs = std::filesystem;

/// This process's own storage folder, emptied before each input.
const fs::path& Storage() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("sharkarena-fuzz-db-" + std::to_string(::getpid()));
    fs::create_directories(f);
    engine::Application::setPersistentDataPath(f.string());
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Storage(), ec);
    });
    return f;
  }();
  return folder;
}

void Write(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Whatever was moved aside holds exactly the bytes the file had.
void CheckSetAside(std::string_view bytes) {
  for (const auto& entry : fs::directory_iterator(Storage())) {
    if (entry.path().filename().string().find(".broken-") != std::string::npos) {
      fuzz::Check(Read(entry.path()) == bytes, "a file set aside keeps its bytes");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  const std::string_view bytes = fuzz::Text(data, size);
  for (const auto& entry : fs::directory_iterator(Storage())) fs::remove_all(entry.path());
  Write(Storage() / "gamedata.db", bytes);
  Write(Storage() / "song_db1.db", bytes);
  {
    engine::Engine engine;
    DataCtrl* store = engine.scene().createGameObject("DataCtrl")->addComponent<DataCtrl>();
    fuzz::Check(store->connect.db_connection.isOpen(), "the versioned store is open");
    for (int id = 0; id <= 4; ++id) {
      try {
        if (auto song = store->songSqlite.GetSong(id)) fuzz::Check(song->id == id, "a song read back has its id");
      } catch (const engine::DatabaseError&) {
      }
    }
  }
  try {
    DataMgr::Instance().Init();
    fuzz::Check(DataMgr::Instance().songDb != nullptr, "the plain store is open");
    (void)DataMgr::Instance().songDb->IsRowExist(1);
  } catch (const engine::DatabaseError&) {
  }
  ISingleton::DestroyAll();
  CheckSetAside(bytes);
  return 0;
}
