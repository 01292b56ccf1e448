// Rows into records: keys, column readers, what a faulty row costs, and the lookups the record
// classes offer.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/data/D2TableMgr.h"
#include "game/data/RefLanguage.h"
#include "game/data/RefRoom.h"
#include "game/data/RefSong.h"
#include "game/data/RefUnits.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Feeds small table texts through D2TableMgr into the record maps and checks what each row
// becomes. The Load helper parses a text under the name derived from the record class, then fills
// the given map. The tests compare the records with the error lines, since a faulty cell costs
// only its value while a faulty key or a throwing reader costs the row. The maps are static and
// shared, so the fixture empties them after each test, and tests that load the same map repeatedly
// clear it themselves.
std::vector<std::string> Errors(const LogCapture& log) {
  std::vector<std::string> errors;
  for (const engine::LogLine& l : log.lines()) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  }
  return errors;
}

template <class TKey, class TValue>
void Load(RefTable<TKey, TValue>& table, std::string_view text) {
  EXPECT_TRUE(D2TableMgr::LoadByTable(
      table, D2TableMgr::LoadTableByText(D2TableMgr::TableName<TValue>(), text, 2, 3)));
}

/// A record class whose reader fails on a marked row, as a record with a bad enumeration would.
class RefFragile : public RefBase {
 public:
  int Id = 0;
  std::string GetFirstKeyName() const override { return "Id"; }
  void LoadByLine(const D2TableMgr::Row& _value, int _line) override {
    // The base receives the row first, because GetInt and GetString take only a column name and
    // read the current row.
    RefBase::LoadByLine(_value, _line);
    Id = GetInt("Id");
    // Thrown after Id has been read, so the record is already partly filled when it is rejected,
    // and it must still stay out of the table.
    if (GetString("Mood") == "bad") throw std::invalid_argument("Mood: no member named bad");
  }
};

class RefTablesTest : public testing::Test {
 protected:
  ~RefTablesTest() override {
    RefSong::cacheMap.clear();
    RefRoom::cacheMap.clear();
    RefUnits::cacheMap.clear();
    RefLanguage::cacheMap.clear();
  }
  LogCapture log;
};

TEST_F(RefTablesTest, TableNamesComeFromTheRecordClassNames) {
  // The table name is the class name without its Ref prefix, in lower case, so renaming a record
  // class changes the table it stands for.
  EXPECT_EQ(D2TableMgr::TableName<RefUnits>(), "units");
  EXPECT_EQ(D2TableMgr::TableName<RefLanguage>(), "language");
  EXPECT_EQ(D2TableMgr::TableName<RefSong>(), "song");
  EXPECT_EQ(D2TableMgr::TableName<RefRoom>(), "room");
}

TEST_F(RefTablesTest, RecordsReadTheirColumnsAndShortRowsGiveEmptyValues) {
  // The first row has two cells for three columns. Its Link becomes empty without an error, unlike
  // a column that is missing from the header.
  Load(RefSong::cacheMap, "songs\nIndex\tName\tLink\n7\tOcean\n3\tReef\thttp://b\n");
  ASSERT_EQ(RefSong::cacheMap.size(), 2u);
  const RefSong& ocean = RefSong::cacheMap.at(7);
  EXPECT_EQ(ocean.Index, 7);
  EXPECT_EQ(ocean.Name, "Ocean");
  EXPECT_EQ(ocean.Link, "");
  EXPECT_EQ(ocean.line, 3);
  EXPECT_EQ(RefSong::cacheMap.at(3).Link, "http://b");
  EXPECT_TRUE(Errors(log).empty());
  EXPECT_TRUE(log.has(LogLevel::Info, "LoadTable:<song> end !!! cnt:2"));
  // The current row pointer must not outlive the load, since the parsed rows it points into are
  // gone by then.
  EXPECT_EQ(RefBase::lineValue, nullptr);

  Load(RefLanguage::cacheMap, "lang\nKey\tCN\nPlay\t开始\n");
  EXPECT_EQ(RefLanguage::cacheMap.at("Play").CN, "开始");
  EXPECT_EQ(RefLanguage::cacheMap.at("Play").Key, "Play");
}

TEST_F(RefTablesTest, AnEmptyTableStillReportsItsCount) {
  Load(RefSong::cacheMap, "songs\nIndex\tName\tLink\n");
  EXPECT_TRUE(RefSong::cacheMap.empty());
  // The count line is the only output, so having no rows is not treated as a problem.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.has(LogLevel::Info, "LoadTable:<song> end !!! cnt:0"));
}

TEST_F(RefTablesTest, AKeyThatIsNotANumberIsReportedAndTheRowSkipped) {
  struct Case {
    const char* key;
    const char* reason;
  };
  // Four ways to fail: no digits, digits followed by a letter, an empty cell, and a value beyond
  // the range of a 32-bit int, whose maximum is 2147483647.
  const Case cases[] = {{"abc", "Index \"abc\" is not a whole number"},
                        {"1a", "Index \"1a\" is not a whole number"},
                        {"", "Index \"\" is not a whole number"},
                        {"99999999999", "Index \"99999999999\" is not a whole number"}};
  for (const Case& c : cases) {
    // The map and the log carry over between cases, so both are emptied before each load.
    RefRoom::cacheMap.clear();
    log.clear();
    // A genuine room 0 must not be overwritten by a row whose key failed to read.
    Load(RefRoom::cacheMap, std::string("rooms\nIndex\tName\tObjectNumber\n0\tLagoon\t5\n") + c.key +
                                "\tTypo\t9\n2\tReef\t40\n");
    // Rooms 0 and 2 remain. Had the failed key been read as 0, Lagoon would now be called Typo.
    ASSERT_EQ(RefRoom::cacheMap.size(), 2u) << c.key;
    EXPECT_EQ(RefRoom::cacheMap.at(0).Name, "Lagoon") << c.key;
    EXPECT_EQ(RefRoom::cacheMap.at(2).ObjectNumber, 40) << c.key;
    EXPECT_EQ(Errors(log), (std::vector<std::string>{
                               c.reason, "room表第4行解析错误 字段填写错误或是枚举不存在或是存在空行"}))
        << c.key;
    EXPECT_TRUE(log.has(LogLevel::Info, "LoadTable:<room> end !!! cnt:2")) << c.key;
  }
}

TEST_F(RefTablesTest, RowsWithTheSameKeyKeepTheLaterRecordAndSayWhichLinesClashed) {
  // The keys 1 and 01 differ as text but both read as the number 1, so the clash is found on the
  // converted key.
  Load(RefSong::cacheMap, "songs\nIndex\tName\tLink\n1\tOcean\ta\n01\tReef\tb\n");
  ASSERT_EQ(RefSong::cacheMap.size(), 1u);
  EXPECT_EQ(RefSong::cacheMap.at(1).Name, "Reef");
  EXPECT_EQ(RefSong::cacheMap.at(1).line, 4);
  EXPECT_EQ(Errors(log), std::vector<std::string>{
                             "Table song: line 4 has the key 1 of line 3; the later row replaces it"});
}

TEST_F(RefTablesTest, ColumnReadersReportMissingColumnsAndBadNumbersAndUseZeroOrEmpty) {
  struct Case {
    const char* name;
    std::string text;
    int objectNumber;
    std::string roomName;
    std::vector<std::string> errors;
  };
  // An empty cell in an existing column is a quiet 0, while a missing column or an unreadable
  // number gives 0 or empty text plus one error. In 4O the second character is the letter O, so
  // the whole cell is rejected and not read as 4.
  const Case cases[] = {
      {"an empty number is 0", "r\nIndex\tName\tObjectNumber\n1\tReef\t\n", 0, "Reef", {}},
      {"a negative number", "r\nIndex\tName\tObjectNumber\n1\tReef\t-3\n", -3, "Reef", {}},
      {"no ObjectNumber column",
       "r\nIndex\tName\n1\tReef\n",
       0,
       "Reef",
       {"表\"RefRoom\"：第3行第ObjectNumber列数据填写错误: "}},
      {"no Name column",
       "r\nIndex\tObjectNumber\n1\t8\n",
       8,
       "",
       {"表\"RefRoom\"：第3行第Name列数据填写错误: "}},
      {"a number with a typo",
       "r\nIndex\tName\tObjectNumber\n\n1\tReef\t4O\n",
       0,
       "Reef",
       {"表\"RefRoom\"：第3行第ObjectNumber列数据填写错误: 4O"}},
  };
  for (const Case& c : cases) {
    RefRoom::cacheMap.clear();
    log.clear();
    Load(RefRoom::cacheMap, c.text);
    // The row is kept in every case: a bad value outside the key column costs only that value.
    ASSERT_EQ(RefRoom::cacheMap.count(1), 1u) << c.name;
    EXPECT_EQ(RefRoom::cacheMap.at(1).ObjectNumber, c.objectNumber) << c.name;
    EXPECT_EQ(RefRoom::cacheMap.at(1).Name, c.roomName) << c.name;
    EXPECT_EQ(Errors(log), c.errors) << c.name;
  }
}

TEST_F(RefTablesTest, ATableWithoutItsKeyColumnLoadsNothingAndSaysSoPerRow) {
  // The header says Id where RefUnits expects UnitsID, so no row can get a key and each of the two
  // rows logs its own pair of errors.
  Load(RefUnits::cacheMap, "units\nId\tPart\n1\tK\n2\tM\n");
  EXPECT_TRUE(RefUnits::cacheMap.empty());
  EXPECT_EQ(Errors(log),
            (std::vector<std::string>{"the table has no key column UnitsID",
                                      "units表第3行解析错误 字段填写错误或是枚举不存在或是存在空行",
                                      "the table has no key column UnitsID",
                                      "units表第4行解析错误 字段填写错误或是枚举不存在或是存在空行"}));
}

TEST_F(RefTablesTest, AFailingRecordIsReportedWithItsFileLineAndLoadingGoesOn) {
  RefTable<int, RefFragile> table;
  // The blank, white-space and rejected lines still count: the report names the line to fix.
  Load(table, "f\nId\tMood\n1\tcalm\n\n \nlonely\n2\tbad\n3\tcalm\n");
  // The records with the keys 1 and 3 remain; the row marked bad lies between them, so loading
  // continued after the exception.
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.at(3).line, 7);
  EXPECT_EQ(Errors(log),
            (std::vector<std::string>{"这是一个空行,表:fragile , 行:5", "Mood: no member named bad",
                                      "fragile表第6行解析错误 字段填写错误或是枚举不存在或是存在空行"}));
  EXPECT_TRUE(log.has(LogLevel::Info, "LoadTable:<fragile> end !!! cnt:2"));
  // The row the failing reader was given is gone; nothing may still point at it.
  EXPECT_EQ(RefBase::lineValue, nullptr);
}

TEST_F(RefTablesTest, ReadersOutsideLoadingSeeNoRow) {
  RefRoom room;
  // Set by hand, because no load has filled it. The readers put this 12 into their messages.
  room.line = 12;
  // With no current row the readers report the column and return 0 or empty text, just as for a
  // missing column.
  EXPECT_EQ(room.GetInt("Index"), 0);
  EXPECT_EQ(room.GetString("Name"), "");
  EXPECT_EQ(Errors(log), (std::vector<std::string>{"表\"RefRoom\"：第12行第Index列数据填写错误: ",
                                                   "表\"RefRoom\"：第12行第Name列数据填写错误: "}));
}

TEST_F(RefTablesTest, GetRefFindsAUnitOrReportsTheMissingKey) {
  Load(RefUnits::cacheMap, "units\nUnitsID\tPart\n1\tK\n2\tM\n");
  // Drops the count line of the load, so the check below can demand that a successful lookup logs
  // nothing.
  log.clear();
  const RefUnits* million = RefUnits::GetRef(2);
  ASSERT_NE(million, nullptr);
  EXPECT_EQ(million->Part, "M");
  EXPECT_TRUE(log.lines().empty());

  // A lookup that fails returns null and logs the class and key, so callers must test the pointer
  // before using it.
  EXPECT_EQ(RefUnits::GetRef(-4), nullptr);
  EXPECT_EQ(Errors(log), std::vector<std::string>{"error RefUnits key:-4"});
}

}  // namespace
