#pragma once
// Shared by the song store tests: storage folders, and reading the store's files behind its back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/db/Database.h"
#include "engine/platform/Application.h"
#include "game/data/SongData.h"
#include "support/TestHost.h"

inline void PrintTo(const SongData& s, std::ostream* os) {
  *os << "{id " << s.id << ", score " << s.score << ", star " << s.star << ", unlock " << s.isUnlock
      << ", passed " << s.isFisrtPass << "}";
}

namespace songstore {

/// Points persistent storage at a fresh folder (and, when asked, the packaged assets at another)
/// for the life of the object.
class StorageScope {
 public:
  StorageScope()
      : oldStorage_(engine::Application::persistentDataPath()), oldData_(engine::Application::dataPath()) {
    engine::Application::setPersistentDataPath(storage.str());
  }
  ~StorageScope() {
    engine::Application::setPersistentDataPath(oldStorage_);
    engine::Application::setDataPath(oldData_);
  }
  StorageScope(const StorageScope&) = delete;
  StorageScope& operator=(const StorageScope&) = delete;

  [[nodiscard]] std::string file(const std::string& name) const { return storage.str() + "/" + name; }

  test::TempDir storage;

 private:
  std::string oldStorage_;
  std::string oldData_;
};

inline std::string PackagedPath(const std::string& name) {
  return engine::Application::streamingAssetsPath() + "/" + name;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

/// Opens a file of the store directly, as a second connection would.
inline engine::Database OpenDirect(const std::string& path) {
  engine::Database db;
  EXPECT_TRUE(db.open(path)) << db.lastError();
  return db;
}

inline void Exec(const std::string& path, const std::string& sql) {
  engine::Database db = OpenDirect(path);
  EXPECT_TRUE(db.exec(sql)) << sql << ": " << db.lastError();
}

inline int Version(const std::string& path) { return OpenDirect(path).userVersion().value_or(-1); }

/// Every row of Song, by id.
inline std::vector<SongData> Rows(const std::string& path) {
  engine::Database db = OpenDirect(path);
  engine::Statement all = db.prepare("SELECT id, score, star, isUnlock, isFirstPass FROM Song ORDER BY id");
  EXPECT_TRUE(all.valid()) << db.lastError();
  std::vector<SongData> rows;
  while (all.step() == engine::StepResult::Row) rows.push_back(SongData::FromRow(all));
  return rows;
}

/// A file at the start of `path` holding the given rows at the given version.
inline void MakeStore(const std::string& path, int version, const std::vector<SongData>& rows) {
  engine::Database db = OpenDirect(path);
  ASSERT_TRUE(
      db.exec("CREATE TABLE Song ( id INT PRIMARY KEY, score INT, star INT, isUnlock INT, isFirstPass INT)"));
  for (const SongData& s : rows) {
    engine::Statement insert = db.prepare("INSERT INTO Song VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bindInt(1, s.id);
    insert.bindInt(2, s.score);
    insert.bindInt(3, s.star);
    insert.bindInt(4, s.isUnlock ? 1 : 0);
    insert.bindInt(5, s.isFisrtPass ? 1 : 0);
    ASSERT_TRUE(insert.run()) << insert.lastError();
  }
  ASSERT_TRUE(db.setUserVersion(version));
}

/// The files a damaged `name` was moved to, oldest name first.
inline std::vector<std::string> BrokenFiles(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  const std::string prefix = name + ".broken-";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(prefix, 0) == 0) found.push_back(entry.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

/// The warning and error lines of a capture.
inline std::vector<std::string> Problems(const engine::LogCapture& log) {
  std::vector<std::string> lines;
  for (const engine::LogLine& line : log.lines()) {
    if (line.level != engine::LogLevel::Info) lines.push_back(line.text);
  }
  return lines;
}

/// Bytes of a few kinds of damage: what a disk fault, a bad copy or another program leaves.
struct Damage {
  const char* name;
  std::string (*make)(const std::string& sound);  // from a sound store file's bytes
};

inline const Damage kDamages[] = {
    {"text", [](const std::string&) { return std::string("these are not the songs you are looking for\n"); }},
    {"header wiped", [](const std::string& sound) { return std::string(100, '\0') + sound.substr(100); }},
    {"table page overwritten",
     [](const std::string& sound) {
       return sound.substr(0, 4096) + std::string(4096, '\xA5') + sound.substr(8192);
     }},
    {"cut short", [](const std::string& sound) { return sound.substr(0, 4096 + 1000); }},
};

}  // namespace songstore
