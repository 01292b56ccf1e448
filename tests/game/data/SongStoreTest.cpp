// The versioned song store: DataCtrl opens "gamedata.db" in persistent storage and brings it to
// the current version, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/db/DatabaseError.h"
#include "engine/platform/Application.h"
#include "game/GameTypes.h"
#include "game/data/DataCtrl.h"
#include "game/data/SongStoreFiles.h"
#include "support/TestHost.h"

namespace {

using engine::LogLevel;
using songstore::Rows;
using songstore::Version;

// Starts the app on a temporary storage folder and checks which song store file DataCtrl leaves
// there. A start copies the packaged file if none is stored, reads the version, runs the steps the
// file lacks and keeps the connection open. Most tests prepare or change the file, start or
// restart, then compare the log, version and rows. The rows are mainly read through a second
// connection, so they show what reached the disk. These three default songs are what the version-1
// step adds to an empty table.
const std::vector<SongData> kDefaultRows = {SongData(1, 0, 0, true, false), SongData(2, 0, 0, true, false),
                                            SongData(3, 0, 0, true, false)};

// Members are destroyed in reverse order: the host closes the store first, then the log goes, and
// the storage folder is removed last. Declaring storage after host would take the folder away
// while the store is still open.
class SongStoreTest : public testing::Test {
 protected:
  /// Starts the app (a new engine and a scene holding DataCtrl) and returns the store.
  DataCtrl* Start() {
    // The old host, and with it the open store, is gone before the new one is built.
    host.reset();
    host.emplace();
    // Adding the component opens and migrates the store at once, so callers can use the result
    // without stepping the host.
    host->scene().createGameObject("DataCtrl")->addComponent<DataCtrl>();
    return DataCtrl::Instance();
  }
  /// Quits (the store closes) and starts again with a fresh log.
  DataCtrl* Restart() {
    // Closing comes before clearing, so lines logged while quitting do not count towards the next
    // start.
    host.reset();
    log.clear();
    return Start();
  }

  [[nodiscard]] std::string file() const { return storage.file("gamedata.db"); }

  songstore::StorageScope storage;
  engine::LogCapture log;
  std::optional<test::TestHost> host;
};

TEST_F(SongStoreTest, FirstStartCopiesThePackagedFileAndRunsTheVersion1Step) {
  const std::string packaged = songstore::ReadBytes(songstore::PackagedPath("gamedata.db"));
  ASSERT_FALSE(packaged.empty())
      << "assets/StreamingAssets/gamedata.db is missing; run tools/make_song_dbs.py";
  // The storage folder is new for each test, so this start has to take the copying path.
  ASSERT_FALSE(std::filesystem::exists(file()));

  DataCtrl* store = Start();

  EXPECT_TRUE(log.has(LogLevel::Info, "loadDB.bytes " + std::to_string(packaged.size())));
  EXPECT_TRUE(log.has(LogLevel::Info, "URI URI=file:" + file()));
  EXPECT_TRUE(log.has(LogLevel::Info, "version 0"));
  EXPECT_EQ(store->connect.db_connection_string, "URI=file:" + file());
  EXPECT_EQ(songstore::Problems(log), std::vector<std::string>{});
  // The log reported version 0 for the copy, and the file now says 1, so the step ran and its
  // result was stored.
  EXPECT_EQ(Version(file()), 1);
  EXPECT_EQ(Rows(file()), kDefaultRows);
  // The connection stays open for the life of the controller and sees what was written.
  EXPECT_EQ(store->songSqlite.GetSong(3), SongData(3, 0, 0, true, false));
}

TEST_F(SongStoreTest, ASecondStartNeitherCopiesNorMigratesAndKeepsTheRows) {
  Start()->songSqlite.UpdateSong(SongData(1, 900, 3, true, true));
  // A row the version-1 step would bring back if it ran again.
  songstore::Exec(file(), "DELETE FROM Song WHERE id = 3");

  DataCtrl* store = Restart();

  // A stored file must not be copied over, or the player's progress would be lost at every start.
  EXPECT_EQ(log.count("loadDB.bytes"), 0);
  EXPECT_TRUE(log.has(LogLevel::Info, "version 1"));
  EXPECT_EQ(Version(file()), 1);
  const std::vector<SongData> kept = {SongData(1, 900, 3, true, true), SongData(2, 0, 0, true, false)};
  EXPECT_EQ(Rows(file()), kept);
  EXPECT_EQ(store->songSqlite.GetSong(1), kept[0]);
  // Song 3 stays deleted: at version 1 the step that adds it is skipped.
  EXPECT_FALSE(store->songSqlite.GetSong(3).has_value());
}

TEST_F(SongStoreTest, GetSongAndIsSongExistAnswerFromTheStoredRow) {
  SongSqlite& songs = Start()->songSqlite;
  // Changed through a second connection after the store was opened, so the answers below must come
  // from the file and not from values kept since the start.
  songstore::Exec(file(), "UPDATE Song SET isUnlock = 0, score = 12 WHERE id = 2");

  // 0 and 4 lie just outside the default ids 1 to 3. The other two are a negative and a large id.
  for (int missing : {0, 4, -1, 1000000}) {
    EXPECT_FALSE(songs.GetSong(missing).has_value()) << missing;
    EXPECT_FALSE(songs.IsSongExist(missing)) << missing;
  }
  EXPECT_TRUE(songs.IsSongExist(2));
  // A locked row reads as locked.
  EXPECT_EQ(songs.GetSong(2), SongData(2, 12, 0, false, false));
}

TEST_F(SongStoreTest, UpdateSongStoresScoreStarAndFirstPassOnly) {
  SongSqlite& songs = Start()->songSqlite;
  // Locks song 2 so that its stored flag differs from the one passed to the update below.
  songstore::Exec(file(), "UPDATE Song SET isUnlock = 0 WHERE id = 2");

  songs.UpdateSong(SongData(2, 4321, 2, true, true));
  // The opposite case: the update says locked and the stored song is unlocked. Neither call may
  // change the flag.
  songs.UpdateSong(SongData(3, 10, 1, false, false));

  const std::vector<SongData> stored = Rows(file());
  // Stops the test before the indexing below if a row is missing or an update has inserted one.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1], SongData(2, 4321, 2, false, true));  // isUnlock is not the update's to change
  EXPECT_EQ(stored[2], SongData(3, 10, 1, true, false));
  EXPECT_EQ(stored[0], kDefaultRows[0]);
}

TEST_F(SongStoreTest, AddingAnIdThatIsPresentThrowsAndKeepsTheRow) {
  SongSqlite& songs = Start()->songSqlite;
  // Gives song 2 a score first. With the default row left in place, a silent replacement by the
  // same values would go unnoticed.
  songs.UpdateSong(SongData(2, 55, 1, true, false));

  // The id is the primary key, so a second insert fails, and Add turns that failure into an
  // exception.
  EXPECT_THROW(songs.Add(SongData(2, 0, 0, true, false)), engine::DatabaseError);
  // Shows that the store still accepts rows after the failed insert, and that Add, unlike
  // UpdateSong, stores the unlock flag as given.
  songs.Add(SongData(7, 70, 3, false, true));

  EXPECT_EQ(songs.GetSong(2), SongData(2, 55, 1, true, false));
  EXPECT_EQ(songs.GetSong(7), SongData(7, 70, 3, false, true));
}

TEST_F(SongStoreTest, StoredFilesKeepTheirVersionAndRowsAndGetOnlyTheStepsTheyLack) {
  struct Case {
    const char* name;
    int version;
    std::vector<SongData> before;
    int versionAfter;
    std::vector<SongData> after;
  };
  // The newer and current cases hold no complete set of default songs, so a step that ran by
  // mistake would add rows and fail the comparison.
  const std::vector<Case> cases = {
      // A newer build's file: no step runs and nothing is rewritten.
      {"newer", 5, {SongData(2, 8, 1, true, true)}, 5, {SongData(2, 8, 1, true, true)}},
      {"current", 1, {SongData(9, 1, 1, true, true)}, 1, {SongData(9, 1, 1, true, true)}},
      // A version-0 file that already holds a default song keeps its progress; the others are added.
      {"version 0 with song 2",
       0,
       {SongData(2, 50, 2, true, true)},
       1,
       {SongData(1, 0, 0, true, false), SongData(2, 50, 2, true, true), SongData(3, 0, 0, true, false)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins without a file, since MakeStore creates the table and would fail on one
    // that already has it. Removing a file that does not exist is not an error.
    std::filesystem::remove(file());
    songstore::MakeStore(file(), c.version, c.before);
    Restart();
    EXPECT_EQ(log.count("loadDB.bytes"), 0);
    EXPECT_TRUE(log.has(LogLevel::Info, "version " + std::to_string(c.version)));
    EXPECT_EQ(songstore::Problems(log), std::vector<std::string>{});
    // A file at version 5 stays at 5: the number is never lowered to the one this build knows.
    EXPECT_EQ(Version(file()), c.versionAfter);
    EXPECT_EQ(Rows(file()), c.after);
  }
}

TEST_F(SongStoreTest, AFailedStepLeavesTheOldVersionAndRowsAndRunsAgainNextStart) {
  // The third insert of the step fails after two succeeded.
  songstore::MakeStore(file(), 0, {});
  // In SQLite, ABORT undoes only the failing statement and keeps earlier ones in the transaction.
  // The inserts of songs 1 and 2 therefore vanish only if the step rolls back as a whole.
  songstore::Exec(file(),
                  "CREATE TRIGGER fail_song_3 BEFORE INSERT ON Song WHEN NEW.id = 3 "
                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");

  DataCtrl* store = Start();

  EXPECT_EQ(
      songstore::Problems(log),
      std::vector<std::string>{"DataCtrl: the song store could not be brought to version 1 (SongSqlite.Add: "
                               "injected failure); it stays at version 0 until the next start"});
  // Version and rows have to change together. With version 1 stored and the rows missing, the next
  // start would skip the step for good.
  EXPECT_EQ(Version(file()), 0);
  EXPECT_EQ(Rows(file()), std::vector<SongData>{});
  // The store stays usable, and nothing of the step is left open: another connection can write.
  EXPECT_FALSE(store->connect.db_connection.inTransaction());
  songstore::Exec(file(), "DROP TRIGGER fail_song_3");

  // The trigger is gone and the version is still 0, so the same step runs again and completes.
  Restart();
  EXPECT_EQ(songstore::Problems(log), std::vector<std::string>{});
  EXPECT_EQ(Version(file()), 1);
  EXPECT_EQ(Rows(file()), kDefaultRows);
}

TEST_F(SongStoreTest, ADamagedFileIsMovedAsideReportedOnceAndReplacedByTheNewStore) {
  Start()->songSqlite.UpdateSong(SongData(1, 77, 2, true, true));
  // Closes the store before its bytes are read, so the sample is a finished file.
  host.reset();
  const std::string sound = songstore::ReadBytes(file());
  // Three pages of 4096 bytes. The damage depends on this layout: one kind overwrites bytes 4096
  // to 8191, the second page, and another keeps 5096 bytes, one page and part of the next.
  ASSERT_EQ(sound.size(), 12288u);

  for (const songstore::Damage& damage : songstore::kDamages) {
    SCOPED_TRACE(damage.name);
    // Removes what earlier rounds moved aside, so exactly one such file is expected below.
    for (const std::string& old : songstore::BrokenFiles(storage.storage.str(), "gamedata.db")) {
      std::filesystem::remove(old);
    }
    const std::string damaged = damage.make(sound);
    songstore::WriteBytes(file(), damaged);

    DataCtrl* store = Restart();

    const std::vector<std::string> aside = songstore::BrokenFiles(storage.storage.str(), "gamedata.db");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(songstore::ReadBytes(aside[0]), damaged);  // the player's file, untouched
    const std::vector<std::string> problems = songstore::Problems(log);
    ASSERT_EQ(problems.size(), 1u);
    // The reason in the brackets differs with the kind of damage, so only the text before and
    // after it is compared.
    const std::string head = "Database: " + file() + " is damaged (";
    const std::string tail = "); moved it to " + aside[0] + " and made a new one from the packaged copy";
    EXPECT_EQ(problems[0].substr(0, head.size()), head);
    EXPECT_TRUE(problems[0].size() > tail.size() && problems[0].ends_with(tail)) << problems[0];
    // The game goes on with a new store.
    EXPECT_EQ(Version(file()), 1);
    // The score of 77 is not carried over; it remains only in the file that was moved aside.
    EXPECT_EQ(Rows(file()), kDefaultRows);
    EXPECT_EQ(store->songSqlite.GetSong(1), kDefaultRows[0]);
  }
}

TEST_F(SongStoreTest, ADamagedFileNeverReplacesOneMovedAsideBefore) {
  // Written before the first start, so that start already finds a damaged file and moves it aside.
  songstore::WriteBytes(file(), "first damaged file");
  Start();
  songstore::WriteBytes(file(), "second damaged file");

  Restart();

  const std::vector<std::string> aside = songstore::BrokenFiles(storage.storage.str(), "gamedata.db");
  ASSERT_EQ(aside.size(), 2u);
  // Names sort in the order they were taken: by time, then by the -n counter within a second.
  EXPECT_EQ(songstore::ReadBytes(aside[0]), "first damaged file");
  EXPECT_EQ(songstore::ReadBytes(aside[1]), "second damaged file");
  // One line only, because the restart cleared the log of the first move. It names the second
  // file.
  EXPECT_EQ(
      songstore::Problems(log),
      std::vector<std::string>{"Database: " + file() + " is damaged (file is not a database); moved it to " +
                               aside[1] + " and made a new one from the packaged copy"});
  EXPECT_EQ(Rows(file()), kDefaultRows);
}

TEST_F(SongStoreTest, WithoutAPackagedFileTheStepBuildsTheTableInAnEmptyFile) {
  test::TempDir emptyPackage;
  // The assets path is derived from the data path, so no packaged store can be found. The storage
  // scope restores the old path when the test ends.
  engine::Application::setDataPath(emptyPackage.str());

  Start();

  EXPECT_TRUE(log.has(LogLevel::Info, "loadDB.bytes 0"));
  EXPECT_EQ(songstore::Problems(log),
            std::vector<std::string>{"Database: the packaged " + emptyPackage.str() +
                                     "/StreamingAssets/gamedata.db is missing; " + file() +
                                     " starts as an empty database"});
  // The file began empty, so the step must create the Song table as well as its rows, and not rely
  // on the packaged copy for it.
  EXPECT_EQ(Version(file()), 1);
  EXPECT_EQ(Rows(file()), kDefaultRows);
}

TEST_F(SongStoreTest, WithoutAStorageFolderTheStoreLivesInMemory) {
  // Set before the start, because the store chooses its location when it opens.
  engine::Application::setPersistentDataPath("");

  DataCtrl* store = Start();

  EXPECT_EQ(songstore::Problems(log),
            std::vector<std::string>{
                "Database: no persistent storage folder is set; gamedata.db is kept in memory for this run"});
  // The in-memory store goes through the same step and holds the default songs.
  EXPECT_EQ(store->songSqlite.GetSong(2), kDefaultRows[1]);
  // An empty folder joined with a slash and the file name would point at the root of the file
  // system.
  EXPECT_FALSE(std::filesystem::exists("/gamedata.db"));
}

TEST_F(SongStoreTest, ASecondDataCtrlLeavesTheStoreToTheFirst) {
  DataCtrl* first = Start();
  engine::Weak<engine::GameObject> second = host->scene().createGameObject("DataCtrl");
  second->addComponent<DataCtrl>();
  // The duplicate is destroyed within this step, and the weak handle below then tests false.
  host->step();

  EXPECT_FALSE(second);
  EXPECT_EQ(DataCtrl::Instance(), first);
  EXPECT_EQ(log.count("version "), 1);  // only the first one opened the store
  EXPECT_TRUE(log.has(LogLevel::Warning, "has instance destory DataCtrl"));
  // Destroying the second controller must not close the connection of the first.
  EXPECT_EQ(first->songSqlite.GetSong(1), kDefaultRows[0]);
}

TEST_F(SongStoreTest, ATemplateNamingDataCtrlOpensTheStore) {
  // Registers the game's component types, so the name DataCtrl in the template can be resolved.
  RegisterGameTypes();
  std::string error;
  auto scene = engine::Template::Parse(
      "Scenes/Test",
      R"({"template": {"name": "T", "children": [{"name": "Store", "components": [{"type": "DataCtrl"}]}]}})",
      error);
  ASSERT_NE(scene, nullptr) << error;
  // The host is created directly and not through Start, which would add a DataCtrl of its own.
  host.emplace();

  engine::InstantiateScene(*scene);

  ASSERT_NE(host->scene().findObjectOfType<DataCtrl>(), nullptr);
  // The controller sits on an object with another name, so the instance does not depend on what
  // its object is called.
  EXPECT_EQ(DataCtrl::Instance()->gameObject().name, "Store");
  EXPECT_EQ(Version(file()), 1);
  EXPECT_EQ(Rows(file()), kDefaultRows);
}

}  // namespace
