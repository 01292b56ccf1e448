// Loading the reference tables: the packaged tables during the real opening sequence, and what a
// missing or damaged table does to the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/data/RefDataMgr.h"
#include "game/data/RefLanguage.h"
#include "game/data/RefRoom.h"
#include "game/data/RefSong.h"
#include "game/data/RefUnits.h"
#include "game/shell/CoDelegator.h"
#include "game/shell/Launch.h"
#include "game/shell/MainScene.h"
#include "support/TestHost.h"
#include "tests/engine/assets/ResourceFolder.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Runs the reference table load on a test host and checks the records, the log lines and the
// pending count it leaves behind. The records live in static maps that every test shares, so the
// base fixture empties them before and after each test. That fixture drives the packaged tables
// through the real opening scene. The derived one writes small tables into a resource folder first
// and then starts the load itself. Both kinds of test step the host and then read the maps and the
// captured log.
void ClearTables() {
  RefUnits::cacheMap.clear();
  RefLanguage::cacheMap.clear();
  RefSong::cacheMap.clear();
  RefRoom::cacheMap.clear();
  RefDataMgr::pendings = 0;
}

std::vector<std::string> Errors(const LogCapture& log) {
  std::vector<std::string> errors;
  for (const engine::LogLine& l : log.lines()) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  }
  return errors;
}

// The lines of the load, from its start to its end, in order.
std::vector<std::string> LoadLines(const LogCapture& log) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const engine::LogLine& l : log.lines()) {
    if (l.text == "RefDataMgr Init Start!!!") inside = true;
    // Errors logged between the two markers are left out here; Errors() collects those.
    if (inside && l.level == LogLevel::Info) lines.push_back(l.text);
    // The end marker has been stored by now, so the result holds both markers and nothing logged
    // after them.
    if (l.text == "RefDataMgr Init End!!!") break;
  }
  return lines;
}

class RefDataMgrTest : public testing::Test {
 protected:
  RefDataMgrTest() {
    // The members are built before this body runs, so the host already exists when the maps are
    // emptied.
    ClearTables();
    engine::Application::setTargetFrameRate(-1);
  }
  // This body runs before the members are destroyed, so the maps are emptied while the host and
  // the log still exist.
  ~RefDataMgrTest() override { ClearTables(); }

  LogCapture log;  // before the host: it hears the whole opening
  test::TestHost host;
};

TEST_F(RefDataMgrTest, TheOpeningSequenceLoadsThePackagedTablesInOrder) {
  BuildMainScene(host.scene());
  host.step();
  ASSERT_TRUE(Launch::Instance()->init);

  EXPECT_EQ(RefUnits::cacheMap.size(), 5u);
  EXPECT_EQ(RefSong::cacheMap.size(), 3u);
  EXPECT_EQ(RefRoom::cacheMap.size(), 4u);
  // Only a lower bound, so the packaged table can gain texts. The expected log line below takes
  // its count from the map for the same reason.
  EXPECT_GE(RefLanguage::cacheMap.size(), 40u);
  const std::vector<std::string> expected = {
      "RefDataMgr Init Start!!!",
      "LoadTable:<units> end !!! cnt:5",
      "LoadTable:<language> end !!! cnt:" + std::to_string(RefLanguage::cacheMap.size()),
      "LoadTable:<song> end !!! cnt:3",
      "LoadTable:<room> end !!! cnt:4",
      "RefDataMgr Init End!!!",
  };
  EXPECT_EQ(LoadLines(log), expected);
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(Errors(log).empty()) << Errors(log).front();
  EXPECT_EQ(RefDataMgr::pendings, 0);

  ASSERT_NE(RefUnits::GetRef(3), nullptr);
  EXPECT_EQ(RefUnits::GetRef(3)->Part, "B");
  for (const auto& [index, song] : RefSong::cacheMap) {
    EXPECT_EQ(song.Index, index);
    EXPECT_FALSE(song.Name.empty()) << index;
    EXPECT_FALSE(song.Link.empty()) << index;
  }
  for (const auto& [index, room] : RefRoom::cacheMap) EXPECT_GT(room.ObjectNumber, 0) << room.Name;
}

TEST_F(RefDataMgrTest, ThePackagedLanguageTableTranslatesEveryTextTheScreensShow) {
  BuildMainScene(host.scene());
  host.step();
  // The key written with \\n holds a backslash and an n, two characters, and is looked up in that
  // form, not with a line break.
  const char* keys[] = {
      // main screen
      "Play", "Settings", "Sound", "Vibration", "On", "Off", "Enter your nick name", "Nick Name", "Loading",
      "Loading...", "Download Failed", "Download failed.\\nPlease check your network and try again.", "Retry",
      "Error", "Close", "OK",
      // HUD and revive panel
      "Time", "Kills", "Kills:{0}", "Rank", "{0} - {1}pts {2}", "Half Time", "Half time in",
      "30 seconds left", "Revive", "Watch a video to revive", "Eaten by", "No ads available",
      // result screen
      "You Win!", "You Lose!", "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "Points", "Level", "Home",
      "Replay", "Continue"};
  for (const char* key : keys) {
    auto it = RefLanguage::cacheMap.find(std::string_view(key));
    ASSERT_NE(it, RefLanguage::cacheMap.end()) << key;
    EXPECT_EQ(it->second.Key, key);
    EXPECT_FALSE(it->second.CN.empty()) << key;
    // A row whose Chinese column merely repeats the key counts as untranslated.
    EXPECT_NE(it->second.CN, it->second.Key) << key;
    // A format text keeps its placeholders in Chinese, or the arguments would go missing.
    for (const char* placeholder : {"{0}", "{1}", "{2}"}) {
      // Compares absence with absence, so it fails both ways. For "Kills:{0}" the Chinese text
      // must contain {0} and must not contain {1} or {2}.
      EXPECT_EQ(it->second.Key.find(placeholder) == std::string::npos,
                it->second.CN.find(placeholder) == std::string::npos)
          << key << " " << placeholder;
    }
  }
}

// The folder belongs to the derived part, so it is created after the host and removed before it.
class RefDataMgrFolderTest : public RefDataMgrTest {
 protected:
  void WriteGoodTables(bool withRoom = true) {
    folder.write("refdata/units.txt", "units\nUnitsID\tPart\n1\tK\n2\tM\n");
    folder.write("refdata/language.txt", "lang\nKey\tCN\nPlay\t开始\n");
    folder.write("refdata/song.txt", "songs\nIndex\tName\tLink\n1\tOcean\thttp://a\n");
    if (withRoom) folder.write("refdata/room.txt", "rooms\nIndex\tName\tObjectNumber\n1\tReef\t40\n");
  }

  // InitBasic comes before the Init coroutine is started. The returned handle lets a test ask
  // whether the load has finished.
  engine::TaskHandle RunInit() {
    RefDataMgr::Instance().InitBasic();
    return CoDelegator::Coroutine(RefDataMgr::Instance().Init(), "Init");
  }

  test::ResourceFolder folder;
};

TEST_F(RefDataMgrFolderTest, AMissingTableIsReportedAndTheOthersStillLoad) {
  WriteGoodTables(false);
  engine::TaskHandle init = RunInit();
  host.step();
  EXPECT_TRUE(init.done());
  EXPECT_EQ(Errors(log), std::vector<std::string>{"Failed Load_RefData from refdata/room"});
  // The missing table still gets its closing line, with a count of 0, so the log alone shows that
  // the sequence went on past it.
  EXPECT_TRUE(log.has(LogLevel::Info, "LoadTable:<room> end !!! cnt:0"));
  EXPECT_TRUE(log.has(LogLevel::Info, "RefDataMgr Init End!!!"));
  EXPECT_TRUE(RefRoom::cacheMap.empty());
  EXPECT_EQ(RefUnits::cacheMap.size(), 2u);
  EXPECT_EQ(RefLanguage::cacheMap.size(), 1u);
  EXPECT_EQ(RefSong::cacheMap.size(), 1u);
  EXPECT_EQ(RefDataMgr::pendings, 0);
}

TEST_F(RefDataMgrFolderTest, ATableInAnotherEncodingLoadsItsSoundPartAndTheGameGoesOn) {
  WriteGoodTables();
  // Saved as Latin-1 from line 4 on.
  folder.write("refdata/language.txt", "lang\nKey\tCN\nPlay\t开始\nCaf\xE9\tx\nHome\t主页\n");
  engine::TaskHandle init = RunInit();
  host.step();
  EXPECT_TRUE(init.done());
  EXPECT_EQ(Errors(log),
            std::vector<std::string>{
                "Table language: line 4 is not valid UTF-8 text; it and the lines after it are not loaded"});
  // Byte E9 followed by a tab is not valid UTF-8. Only Play stands before it; Home is readable but
  // comes after the bad line, so it is dropped too.
  EXPECT_EQ(RefLanguage::cacheMap.size(), 1u);
  EXPECT_EQ(RefLanguage::cacheMap.count("Play"), 1u);
  // Room is loaded after language, so its record shows that the damaged table did not stop the
  // sequence.
  EXPECT_EQ(RefRoom::cacheMap.size(), 1u);
}

TEST_F(RefDataMgrFolderTest, EachLoaderWaitsForEveryPendingLoadOfTheManager) {
  WriteGoodTables();
  RefDataMgr::pendings = 1;  // a load started elsewhere and not finished
  engine::TaskHandle init = RunInit();
  // One step is enough for the whole load in the tests above, so after three steps an unfinished
  // load is one that waits.
  host.step(3);
  EXPECT_FALSE(init.done());
  EXPECT_EQ(RefUnits::cacheMap.size(), 2u);  // the first table is in; its loader waits
  // Language is second in the order and must not start while the units loader is still waiting.
  EXPECT_TRUE(RefLanguage::cacheMap.empty());

  RefDataMgr::pendings = 0;
  host.step(3);
  EXPECT_TRUE(init.done());
  EXPECT_EQ(RefRoom::cacheMap.size(), 1u);
  // The loaders must leave the shared count balanced, or a later load would wait on it.
  EXPECT_EQ(RefDataMgr::pendings, 0);
}

}  // namespace
