#include "engine/db/StoredDatabase.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/db/Database.h"
#include "engine/prefs/AtomicFile.h"

namespace engine {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsEmptyFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

enum class Packaged { Read, Missing, Failed };

Packaged ReadPackaged(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Exists(path) ? Packaged::Failed : Packaged::Missing;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.bad() ? Packaged::Failed : Packaged::Read;
}

class Opener {
 public:
  Opener(Database& db, const std::string& folder, const std::string& name, const std::string& packagedFolder)
      : db_(db), name_(name), packaged_(packagedFolder + "/" + name) {
    result_.path = folder.empty() ? std::string() : folder + "/" + name;
  }

  StoredDatabaseOpen run() {
    if (result_.path.empty()) {
      Log::Warning(fmt::format(
          "Database: no persistent storage folder is set; {} is kept in memory for this run", name_));
      return inMemory();
    }
    result_.existed = Exists(result_.path);
    if (!result_.existed && !copyPackaged()) return inMemory();

    std::string problem;
    // SQLite would take an empty file for a new database, but every copy this code writes holds
    // the packaged pages: an empty one is what a failed copy or a damaged disk left.
    const bool emptied = result_.existed && IsEmptyFile(result_.path);
    if (emptied) problem = "the file is empty (0 bytes)";
    switch (emptied ? DatabaseHealth::Damaged : openChecked(problem)) {
      case DatabaseHealth::Sound: return result_;
      case DatabaseHealth::Unavailable:
        Log::Error(
            fmt::format("Database: cannot open {}: {}; it is left as it is and {} is kept in memory for "
                        "this run",
                        result_.path, problem, name_));
        return inMemory();
      case DatabaseHealth::Damaged: break;
    }

    db_.close();
    std::string moveError;
    result_.setAside = MoveFileAside(result_.path, moveError);
    if (!result_.setAside) {
      Log::Error(
          fmt::format("Database: {} is damaged ({}); it could not be moved aside ({}), so it is left in "
                      "place and {} is kept in memory for this run",
                      result_.path, problem, moveError, name_));
      return inMemory();
    }
    Log::Error(
        fmt::format("Database: {} is damaged ({}); moved it to {} and made a new one from the packaged copy",
                    result_.path, problem, *result_.setAside));
    if (!copyPackaged()) return inMemory();
    if (openChecked(problem) == DatabaseHealth::Sound) return result_;

    // The packaged copy itself is bad: a packaging fault, not the player's data. An empty file
    // is a sound new database, and the stores rebuild their tables in it.
    db_.close();
    Log::Error(fmt::format("Database: the packaged {} is unusable ({}); starting {} empty", packaged_,
                           problem, result_.path));
    if (!write({}) || openChecked(problem) != DatabaseHealth::Sound) return inMemory();
    return result_;
  }

 private:
  DatabaseHealth openChecked(std::string& problem) {
    if (!db_.open(result_.path)) {
      problem = db_.lastError();
      return DatabaseHealth::Unavailable;
    }
    // The whole check on every start: these files are a few pages, it takes well under a
    // millisecond, and it is the one moment a damaged file can still be set aside cleanly.
    return db_.checkIntegrity(&problem);
  }

  bool copyPackaged() {
    std::string bytes;
    switch (ReadPackaged(packaged_, bytes)) {
      case Packaged::Read: break;
      case Packaged::Missing:
        Log::Warning(fmt::format("Database: the packaged {} is missing; {} starts as an empty database",
                                 packaged_, result_.path));
        break;
      case Packaged::Failed:
        Log::Warning(fmt::format("Database: cannot read the packaged {}; {} starts as an empty database",
                                 packaged_, result_.path));
        bytes.clear();
        break;
    }
    return write(bytes);
  }

  bool write(std::string_view bytes) {
    std::string error;
    if (!WriteFileAtomically(result_.path, bytes, &error)) {
      Log::Error(fmt::format("Database: cannot write {}: {}; {} is kept in memory for this run", result_.path,
                             error, name_));
      return false;
    }
    result_.copiedBytes = bytes.size();
    return true;
  }

  StoredDatabaseOpen inMemory() {
    db_.close();
    // Opening memory fails only when SQLite cannot allocate; then every statement fails too and
    // the callers report that.
    (void)db_.open(std::string(Database::kInMemory));
    result_.path = std::string(Database::kInMemory);
    result_.inMemory = true;
    return result_;
  }

  Database& db_;
  std::string name_;
  std::string packaged_;
  StoredDatabaseOpen result_;
};

}  // namespace

StoredDatabaseOpen OpenStoredDatabase(Database& db, const std::string& folder, const std::string& name,
                                      const std::string& packagedFolder) {
  return Opener(db, folder, name, packagedFolder).run();
}

}  // namespace engine
