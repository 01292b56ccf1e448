// The plain song store: DataMgr over SongDB on "song_db1.db", on real files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/db/DatabaseError.h"
#include "game/data/DataMgr.h"
#include "game/data/SongStoreFiles.h"
#include "game/shell/ISingleton.h"

namespace {

using engine::LogLevel;
using songstore::Rows;
using songstore::Version;

// The tests drive the DataMgr singleton and its public songDb, then check the database file
// through the songstore helpers Rows() and Version(), which take the path instead of going through
// the manager. The tests that need an open store begin with Restart(). The others call Instance()
// directly to see what happens before Init().
class DataMgrTest : public testing::Test {
 protected:
  // This body runs before the members are destroyed, so the singletons go while the storage scope
  // and the log capture still exist.
  ~DataMgrTest() override { ISingleton::DestroyAll(); }

  /// A new process's DataMgr, initialised.
  static DataMgr& Restart() {
    // The old manager has to go first, otherwise Instance() would hand back the one already
    // initialised. References from an earlier Restart() must not be used after this.
    ISingleton::DestroyAll();
    DataMgr::Instance().Init();
    return DataMgr::Instance();
  }

  [[nodiscard]] std::string file() const { return storage.file("song_db1.db"); }

  songstore::StorageScope storage;
  engine::LogCapture log;
};

TEST_F(DataMgrTest, InitCopiesThePackagedFileAndSetsTheVersionWithoutAddingRows) {
  // The storage starts without the file, so the one found below was created by Init().
  ASSERT_FALSE(std::filesystem::exists(file()));

  DataMgr& data = Restart();

  // The flag tells whether a file was there before opening, not whether one is there now: false on
  // this first start, true after the second Restart() at the end.
  EXPECT_FALSE(data.songDb->IsExistDataBase);
  EXPECT_EQ(data.songDb->db_connection_string, "URI=file:" + file());
  EXPECT_TRUE(log.has(LogLevel::Info, "version 1"));
  EXPECT_EQ(songstore::Problems(log), std::vector<std::string>{});
  EXPECT_EQ(Version(file()), 1);
  EXPECT_EQ(Rows(file()), std::vector<SongData>{});

  EXPECT_TRUE(Restart().songDb->IsExistDataBase);
}

TEST_F(DataMgrTest, RowsAddedAndChangedAreReadBackAndSurviveARestart) {
  DataMgr& data = Restart();
  data.AddSong(4);
  EXPECT_TRUE(log.has(LogLevel::Info, "query count 1"));
  // AddSong() takes only the id; these are the values a new row starts with.
  EXPECT_EQ(data.GetSong(4), SongData(4, 0, 0, true, false));

  // Each update changes its own columns only.
  data.UpdateSong(SongData(4, 700, 2, false, true));
  // Of the values passed, only 700 and 2 are stored; the two flags keep true and false.
  EXPECT_EQ(data.GetSong(4), SongData(4, 700, 2, true, false));
  data.UpdateSongFirstPass(SongData(4, 1, 1, false, true));
  // Here only the last flag is stored: the 1, 1 and false passed in leave 700, 2 and true as they
  // were.
  EXPECT_EQ(data.GetSong(4), SongData(4, 700, 2, true, true));

  DataMgr& again = Restart();
  EXPECT_EQ(again.GetSong(4), SongData(4, 700, 2, true, true));
  EXPECT_TRUE(again.IsExist(4));
  EXPECT_FALSE(again.IsExist(5));
  // A missing id gives an empty optional and does not throw.
  EXPECT_FALSE(again.GetSong(5).has_value());
}

TEST_F(DataMgrTest, AddingAnIdThatIsPresentThrowsAndKeepsTheRow) {
  DataMgr& data = Restart();
  data.AddSong(2);
  // The row is moved away from its starting values, so an insert that replaced it would show up as
  // 0 and 0 instead of 31 and 1.
  data.UpdateSong(SongData(2, 31, 1, true, false));

  EXPECT_THROW(data.AddSong(2), engine::DatabaseError);
  EXPECT_EQ(Rows(file()), std::vector<SongData>{SongData(2, 31, 1, true, false)});
}

TEST_F(DataMgrTest, TableOperationsOfTheHelper) {
  SongDB& db = *Restart().songDb;
  // The reader is local to the lambda, so no counting statement is left open when the table is
  // dropped further down.
  auto numOfRows = [&db] {
    engine::Statement reader = db.getNumOfRows("Song");
    EXPECT_EQ(reader.step(), engine::StepResult::Row) << reader.lastError();
    return reader.columnInt(0);
  };
  EXPECT_EQ(numOfRows(), 0);
  db.addData(SongData(2, 5, 1, true, false));
  db.addData(SongData(7, 9, 3, false, true));
  EXPECT_EQ(numOfRows(), 8);  // the greatest id plus one

  std::vector<SongData> all;
  // The loop also ends on an error, not only at the last row; the comparison below is what would
  // catch a read that stopped short.
  for (engine::Statement reader = db.getAllData("Song"); reader.step() == engine::StepResult::Row;) {
    all.push_back(SongData::FromRow(reader));
  }
  EXPECT_EQ(all, (std::vector<SongData>{SongData(2, 5, 1, true, false), SongData(7, 9, 3, false, true)}));

  db.deleteDataById(2);
  EXPECT_FALSE(db.IsRowExist(2));
  EXPECT_TRUE(db.IsRowExist(7));

  // This drops the table itself and not just its rows, which is why the next query throws instead
  // of returning nothing.
  db.deleteAllData("Song");
  EXPECT_THROW((void)db.getAllData("Song"), engine::DatabaseError);
  // The existence query reports the missing table and answers false.
  log.clear();
  EXPECT_FALSE(db.IsRowExist(7));
  EXPECT_EQ(songstore::Problems(log), std::vector<std::string>{"SongDB.IsRowExist: no such table: Song"});
}

TEST_F(DataMgrTest, ATableNameThatIsNotANameIsRefusedAndChangesNothing) {
  SongDB& db = *Restart().songDb;
  db.addData(SongData(1, 10, 1, true, false));

  // SQL parameters cannot stand for a table name, so the name has to be checked before it becomes
  // part of the statement. The cases try a second statement, a closing quote, an empty name, a
  // leading digit, a trailing comment and a union.
  for (const char* name : {"Song; DROP TABLE Song", "Song\" WHERE 1; DROP TABLE \"Song", "", "1Song",
                           "Song --", "sqlite_master WHERE 0 UNION SELECT 1"}) {
    EXPECT_THROW((void)db.getAllData(name), engine::DatabaseError) << name;
    EXPECT_THROW((void)db.getNumOfRows(name), engine::DatabaseError) << name;
    EXPECT_THROW(db.deleteAllData(name), engine::DatabaseError) << name;
  }
  EXPECT_EQ(Rows(file()), std::vector<SongData>{SongData(1, 10, 1, true, false)});
}

TEST_F(DataMgrTest, OperationsBeforeInitThrow) {
  // Without Init() the calls throw std::logic_error, which sets a wrong call order apart from the
  // DatabaseError of a failing database. The last check shows that none of them created the file
  // on the way.
  DataMgr& data = DataMgr::Instance();
  EXPECT_THROW((void)data.GetSong(1), std::logic_error);
  EXPECT_THROW((void)data.IsExist(1), std::logic_error);
  EXPECT_THROW(data.AddSong(1), std::logic_error);
  EXPECT_THROW(data.UpdateSong(SongData(1, 1, 1, true, true)), std::logic_error);
  EXPECT_THROW(data.UpdateSongFirstPass(SongData(1, 1, 1, true, true)), std::logic_error);
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(DataMgrTest, AReaderKeptPastCloseOrAnotherInitFailsInsteadOfReadingFreedMemory) {
  DataMgr& data = Restart();
  data.AddSong(1);
  // Two readers are kept for two moments: this one is stepped after close(), the other only after
  // Init() has replaced the SongDB.
  engine::Statement kept = data.songDb->getDataById(1);
  engine::Statement other = data.songDb->getAllData("Song");

  data.songDb->close();
  EXPECT_EQ(kept.step(), engine::StepResult::Error);
  EXPECT_EQ(kept.lastError(), "the database is closed");
  // After close() the failure is a DatabaseError, unlike the std::logic_error thrown before
  // Init().
  EXPECT_THROW(data.AddSong(2), engine::DatabaseError);

  data.Init();  // the old SongDB and its connection are gone; the reader outlives both
  EXPECT_EQ(other.step(), engine::StepResult::Error);
  EXPECT_EQ(data.GetSong(1), SongData(1, 0, 0, true, false));
}

TEST_F(DataMgrTest, ADamagedFileIsMovedAsideAndReplaced) {
  // The bytes are written before Restart(), so Init() finds a file that exists but is no database.
  songstore::WriteBytes(file(), "not a database at all");

  DataMgr& data = Restart();

  const std::vector<std::string> aside = songstore::BrokenFiles(storage.storage.str(), "song_db1.db");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(songstore::ReadBytes(aside[0]), "not a database at all");
  // Comparing the whole list also proves that the damage is reported once and that nothing else
  // went wrong.
  EXPECT_EQ(
      songstore::Problems(log),
      std::vector<std::string>{"Database: " + file() + " is damaged (file is not a database); moved it to " +
                               aside[0] + " and made a new one from the packaged copy"});
  EXPECT_TRUE(data.songDb->IsExistDataBase);  // a file was there, if not a usable one
  EXPECT_EQ(Version(file()), 1);
  data.AddSong(3);
  EXPECT_EQ(Rows(file()), std::vector<SongData>{SongData(3, 0, 0, true, false)});
}

}  // namespace
