/*
 * Tests the settings store through its static interface: what survives a close and reopen, when a
 * save happens, who may write the folder, and what becomes of a damaged file. The store is shared
 * by the whole process, so tests open it on a temporary folder and close it again before the next
 * one. Reopening forces values through prefs.json, which separates what was written from what was
 * only in memory. The last test forks a child that saves without pause, kills it at random moments
 * and requires the file to hold one complete state each time.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/FolderLock.h"
#include "engine/prefs/Preferences.h"
#include "engine/prefs/PrefsFile.h"
#include "engine/prefs/PrefsSaver.h"
#include "support/Files.h"
#include "support/TestHost.h"

namespace {

using test::ReadBytes;
using test::WriteBytes;
using test::FileNames;

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::Preferences;
using engine::PrefsFile;
using engine::PrefsValue;
using engine::PrefsValues;

// At most one of the three pointers is non-null, so exactly one setter runs. Going through the
// setters means a value they refuse is not stored here either.
void Store(const std::string& key, const PrefsValue& value) {
  if (const int* i = std::get_if<int>(&value)) Preferences::SetInt(key, *i);
  if (const float* f = std::get_if<float>(&value)) Preferences::SetFloat(key, *f);
  if (const std::string* s = std::get_if<std::string>(&value)) Preferences::SetString(key, *s);
}

// What the store holds for `key` under the kind of `like`, read through the public getters with
// defaults that no stored value uses.
std::optional<PrefsValue> Stored(const std::string& key, const PrefsValue& like) {
  if (!Preferences::HasKey(key)) return std::nullopt;
  if (std::holds_alternative<int>(like)) {
    // A getter of the wrong kind hands back its default, so two calls with different defaults tell
    // a stored value from a missing one: a stored 5 reads as 5 and 5, a mismatch reads as 7 and 8
    // and becomes nullopt.
    int a = Preferences::GetInt(key, 7), b = Preferences::GetInt(key, 8);
    return a == b ? std::optional<PrefsValue>(a) : std::nullopt;
  }
  if (std::holds_alternative<float>(like)) {
    float a = Preferences::GetFloat(key, 7.5f), b = Preferences::GetFloat(key, 8.5f);
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? std::optional<PrefsValue>(a)
                                                                    : std::nullopt;
  }
  std::string a = Preferences::GetString(key, "<seven>"), b = Preferences::GetString(key, "<eight>");
  return a == b ? std::optional<PrefsValue>(a) : std::nullopt;
}

// Floats are printed with their bits as well, since two different floats can look alike in
// decimal.
std::string Describe(const PrefsValue& v) {
  if (const int* i = std::get_if<int>(&v)) return fmt::format("int {}", *i);
  if (const float* f = std::get_if<float>(&v))
    return fmt::format("float {} (bits {:08x})", *f, std::bit_cast<uint32_t>(*f));
  return fmt::format("string of {} bytes \"{}\"", std::get<std::string>(v).size(), std::get<std::string>(v));
}

// Compares the kind first, which also makes the std::get below valid. Floats are compared by bits
// because == calls 0.0f and -0.0f equal, although their bits are 00000000 and 80000000.
bool SameBits(const PrefsValue& a, const PrefsValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

// Gives each test an open store in a folder of its own. The folder is a member, so it exists
// before SetUp and outlives TearDown, and the store is closed while its folder is still there.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Preferences::Open(dir.str())); }
  void TearDown() override { Preferences::Close(); }

  // What a quit and a new start do.
  void Restart() {
    // Close has to write pending changes: many tests set values and call Restart without ever
    // calling Save.
    Preferences::Close();
    EXPECT_TRUE(Preferences::Open(dir.str()));
  }
  fs::path prefsFile() const { return dir.path() / "prefs.json"; }

  test::TempDir dir;
};

TEST_F(PreferencesTest, ValuesSurviveARestartExactly) {
  // Limits and awkward cases of each kind: floats that need an exact decimal round trip, a whole
  // float that must not come back as an int, and strings and keys that need JSON escaping. The NUL
  // string carries its length, 6 + 1 + 5 = 12, so that it is not cut at the NUL.
  const std::vector<std::pair<std::string, PrefsValue>> values = {
      {"bestScore", INT_MAX},
      {"lowest", INT_MIN},
      {"zero", 0},
      {"volume", 0.8f},
      {"tenth", 0.1f},
      {"negativeZero", -0.0f},
      {"largest", FLT_MAX},
      {"mostNegative", -FLT_MAX},
      {"smallestSubnormal", std::numeric_limits<float>::denorm_min()},
      {"wholeFloat", 3.0f},
      {"playerName", std::string("鲨鱼竞技场")},
      {"quotes", std::string("say \"hi\" \\ and \\\" back")},
      {"lines", std::string("one\ntwo\r\nthree\tfour")},
      {"emoji", std::string("🦈 bite")},
      {"embeddedNul", std::string("before\0after", 12)},
      {"controls", std::string("\x01\x1f\x7f")},
      {"looksLikeTheFile", std::string("{\"int\": 5}, \"values\": {}")},
      {"empty", std::string()},
      {"键 \"quoted\"\nover two lines", std::string("value")},
      {"", std::string("under the empty key")},
  };
  for (const auto& [key, value] : values) Store(key, value);
  Restart();
  for (const auto& [key, value] : values) {
    std::optional<PrefsValue> got = Stored(key, value);
    ASSERT_TRUE(got.has_value()) << "lost " << key;
    EXPECT_TRUE(SameBits(*got, value))
        << key << ": stored " << Describe(value) << ", read " << Describe(*got);
  }
}

TEST_F(PreferencesTest, GettersOfAnotherKindGiveTheDefaultAcrossARestart) {
  Preferences::SetInt("asInt", 5);
  Preferences::SetFloat("asFloat", 5.0f);
  Preferences::SetString("asString", "5");
  // The first pass reads the values from memory and the second reads them back from the file. The
  // whole number 5.0f shows that the kind is stored too, since the number alone could pass for an
  // int.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "before the restart" : "after the restart");
    EXPECT_EQ(Preferences::GetInt("asInt", -1), 5);
    EXPECT_EQ(Preferences::GetFloat("asInt", -1.5f), -1.5f);
    EXPECT_EQ(Preferences::GetString("asInt", "dflt"), "dflt");
    EXPECT_EQ(Preferences::GetInt("asFloat", -1), -1);
    EXPECT_EQ(Preferences::GetFloat("asFloat", -1.5f), 5.0f);
    EXPECT_EQ(Preferences::GetString("asFloat", "dflt"), "dflt");
    EXPECT_EQ(Preferences::GetInt("asString", -1), -1);
    EXPECT_EQ(Preferences::GetFloat("asString", -1.5f), -1.5f);
    EXPECT_EQ(Preferences::GetString("asString", "dflt"), "5");
    Restart();
  }
}

TEST_F(PreferencesTest, SettingAnotherKindReplacesTheValue) {
  Preferences::SetInt("slot", 3);
  Preferences::SetString("slot", "three");
  Restart();
  EXPECT_EQ(Preferences::GetString("slot"), "three");
  // A key holds one value of one kind, so the earlier int must be gone and not merely hidden
  // behind the string.
  EXPECT_EQ(Preferences::GetInt("slot", -1), -1);
}

TEST_F(PreferencesTest, AbsentKeyGivesTheDefaultAndCreatesNothing) {
  EXPECT_EQ(Preferences::GetInt("missing", 42), 42);
  EXPECT_EQ(Preferences::GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(Preferences::GetString("missing", "fallback"), "fallback");
  EXPECT_EQ(Preferences::GetInt("missing"), 0);
  EXPECT_EQ(Preferences::GetString("missing"), "");
  EXPECT_FALSE(Preferences::HasKey("missing"));
  // Close would write the file if any of the reads above had marked the store as changed.
  Preferences::Close();
  EXPECT_FALSE(fs::exists(prefsFile())) << "reading must not count as a change";
}

TEST_F(PreferencesTest, EmptyStringIsStoredAsEmpty) {
  Preferences::SetString("name", "");
  EXPECT_TRUE(Preferences::HasKey("name"));
  Restart();
  EXPECT_TRUE(Preferences::HasKey("name"));
  // The default differs from the stored value, so treating an empty string as absent would return
  // "Player" here.
  EXPECT_EQ(Preferences::GetString("name", "Player"), "");
}

TEST_F(PreferencesTest, DeletionsSurviveARestart) {
  Preferences::SetInt("a", 1);
  Preferences::SetInt("b", 2);
  Preferences::SetInt("c", 3);
  Preferences::DeleteKey("b");
  Restart();
  EXPECT_EQ(Preferences::GetInt("a"), 1);
  EXPECT_FALSE(Preferences::HasKey("b"));
  EXPECT_EQ(Preferences::GetInt("c"), 3);

  Preferences::DeleteAll();
  Restart();
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_FALSE(Preferences::HasKey("c"));
}

TEST_F(PreferencesTest, NegativeZeroOverZeroIsAChange) {
  // 0.0 == -0.0, so an equality test for "nothing changed" would skip this save.
  Preferences::SetFloat("offset", 0.0f);
  // Saving 0.0f first clears the pending change, so only the step to -0.0f can cause the write
  // during Restart.
  ASSERT_TRUE(Preferences::Save());
  Preferences::SetFloat("offset", -0.0f);
  Restart();
  // The default is positive, so a lost key fails this check as well as a lost sign.
  EXPECT_TRUE(std::signbit(Preferences::GetFloat("offset", 1.0f)));
}

TEST_F(PreferencesTest, SettersRefuseWhatCannotBeStoredAndKeepTheOldValue) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*set)();
    const char* logPart;
  };
  Preferences::SetFloat("volume", 0.5f);
  Preferences::SetString("name", "Finn");
  // The malformed strings each break a different UTF-8 rule: ED A0 80 would decode to the
  // surrogate U+D800, C0 AF spells '/' in two bytes where one is enough, E9 B2 lacks its third
  // byte, and F4 90 80 80 would be U+110000, one past the last code point.
  const Case cases[] = {
      {"NaN", [] { Preferences::SetFloat("volume", std::numeric_limits<float>::quiet_NaN()); },
       "nan cannot be stored"},
      {"infinity", [] { Preferences::SetFloat("volume", std::numeric_limits<float>::infinity()); },
       "inf cannot be stored"},
      {"-infinity", [] { Preferences::SetFloat("volume", -std::numeric_limits<float>::infinity()); },
       "-inf cannot"},
      {"stray byte", [] { Preferences::SetString("name", "Fi\xffnn"); }, "not valid UTF-8"},
      {"surrogate", [] { Preferences::SetString("name", "\xed\xa0\x80"); }, "not valid UTF-8"},
      {"overlong slash", [] { Preferences::SetString("name", "\xc0\xaf"); }, "not valid UTF-8"},
      {"cut-off character", [] { Preferences::SetString("name", "\xe9\xb2"); }, "not valid UTF-8"},
      {"past U+10FFFF", [] { Preferences::SetString("name", "\xf4\x90\x80\x80"); }, "not valid UTF-8"},
      {"bad key", [] { Preferences::SetInt("name\xfe", 1); }, "key is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for every case keeps the count of one line from including earlier refusals.
    LogCapture log;
    c.set();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.count(c.logPart), 1) << log.lines()[0].text;
  }
  Restart();
  EXPECT_EQ(Preferences::GetFloat("volume"), 0.5f);
  EXPECT_EQ(Preferences::GetString("name"), "Finn");
  EXPECT_FALSE(Preferences::HasKey("name\xfe"));
}

TEST_F(PreferencesTest, SaverWritesAtTheEndOfEachFrameThatChangedSomething) {
  test::TestHost host;
  // Declared after the host, so it is destroyed before the engine it was given.
  engine::PrefsSaver saver(host.engine());
  host.step();
  EXPECT_FALSE(fs::exists(prefsFile())) << "a frame without changes writes nothing";

  Preferences::SetInt("coins", 10);
  // Two changes in one frame: the file checked below must hold only the last value, 11.
  Preferences::SetInt("coins", 11);
  EXPECT_FALSE(fs::exists(prefsFile())) << "the write waits for the end of the frame";
  host.step();
  std::string error;
  // Parsing the file directly shows what is on disk; the getters would answer from the open store.
  std::optional<PrefsValues> onDisk = PrefsFile::Parse(ReadBytes(prefsFile()), error);
  ASSERT_TRUE(onDisk) << error;
  EXPECT_EQ(*onDisk, (PrefsValues{{"coins", 11}}));

  // Removing the file turns it into a probe: any save during the next three frames would bring it
  // back.
  fs::remove(prefsFile());
  host.step(3);
  EXPECT_FALSE(fs::exists(prefsFile())) << "nothing changed since the last save";
  Preferences::DeleteKey("coins");
  host.step();
  onDisk = PrefsFile::Parse(ReadBytes(prefsFile()), error);
  ASSERT_TRUE(onDisk) << error;
  // Deleting the last key counts as a change and writes a file with no values, rather than leaving
  // none.
  EXPECT_TRUE(onDisk->empty());
}

TEST_F(PreferencesTest, FailedSaveIsReportedOnceAndRetried) {
  const fs::path folder = dir.path() / "storage";
  // SetUp has already opened the store on the outer folder; this moves it to a subfolder that can
  // be removed without touching the fixture's own.
  ASSERT_TRUE(Preferences::Open(folder.string()));
  fs::remove_all(folder);  // the storage vanished under the game
  LogCapture log;
  Preferences::SetInt("level", 4);
  EXPECT_FALSE(Preferences::Save());
  Preferences::SetInt("level", 5);
  EXPECT_FALSE(Preferences::Save());
  // Both saves failed, yet only the first is logged, so a save that is retried every frame does
  // not flood the log.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.count("Preferences: cannot save"), 1);
  EXPECT_EQ(log.count((folder / "prefs.json").string()), 1);

  fs::create_directory(folder);
  // No setter runs before this call, so the failed saves must have left the change pending. The
  // value 5 read back below is the one set before the second failure.
  EXPECT_TRUE(Preferences::Save());
  Preferences::Close();
  ASSERT_TRUE(Preferences::Open(folder.string()));
  EXPECT_EQ(Preferences::GetInt("level"), 5);
}

// --- damaged files -------------------------------------------------------------------------

TEST_F(PreferencesTest, ASecondWriterOfTheFolderRunsWithoutSavingAndSaysSoOnce) {
  Preferences::SetInt("quellio_open_session", 7);
  ASSERT_TRUE(Preferences::Save());
  const std::string saved = ReadBytes(prefsFile());
  // The store holds the folder's lock while it is the writer, so it must close before the lock
  // below can be taken.
  Preferences::Close();
  // Another process holds the folder (a lock taken apart from the store conflicts just the same).
  engine::FolderLock other(dir.str());
  ASSERT_TRUE(other.held());

  LogCapture log;
  // Open still succeeds without the lock, since its result tells whether the settings could be
  // used. IsWriter tells whether they can be saved.
  ASSERT_TRUE(Preferences::Open(dir.str()));
  EXPECT_FALSE(Preferences::IsWriter());
  EXPECT_EQ(Preferences::GetInt("quellio_open_session"), 7) << "the stored values are read as usual";
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text,
            "Preferences: another process is writing " + dir.str() + "; this one runs without saving the settings");
  // Its own count would roll the other's back when both save the whole store.
  Preferences::SetInt("quellio_open_session", 3);
  EXPECT_FALSE(Preferences::Save());
  // Close normally writes pending changes, so the unsaved 3 would reach the file here if only Save
  // checked for the lock.
  Preferences::Close();
  EXPECT_EQ(ReadBytes(prefsFile()), saved);
  EXPECT_EQ(log.lines().size(), 1u);

  // Once the other one is gone, the next start writes again.
  other.release();
  ASSERT_TRUE(Preferences::Open(dir.str()));
  EXPECT_TRUE(Preferences::IsWriter());
  Preferences::SetInt("quellio_open_session", 8);
  EXPECT_TRUE(Preferences::Save());
}

TEST_F(PreferencesTest, TheWriterClearsTheFoldersLeftoverTemporaryFilesAndASecondOneLeavesThem) {
  // SetUp's Open has already done its clearing, so the store is closed, the leftovers are planted,
  // and the folder is opened anew.
  Preferences::Close();
  for (const char* name : {"prefs.json.tmp.11.0", "Reef1.mp3.tmp.12.3"}) WriteBytes(dir.path() / name, "torn");
  {
    // The lock lives only in this block. It is released at the closing brace, which lets the Open
    // after it become the writer.
    engine::FolderLock other(dir.str());
    ASSERT_TRUE(Preferences::Open(dir.str()));
    EXPECT_EQ(FileNames(dir.path()).size(), 2u) << "they may be another writer's files in progress";
    Preferences::Close();
  }
  ASSERT_TRUE(Preferences::Open(dir.str()));
  // No prefs.json appears either, because nothing was set.
  EXPECT_TRUE(FileNames(dir.path()).empty());
}

// One unusable prefs.json. The name becomes part of the test's name, so it must be unique and hold
// only characters gtest accepts there.
struct Damaged {
  const char* name;
  std::string bytes;
  const char* reason;  // part of the log line
};

// Wraps members in an otherwise valid document, so that only the members can be at fault. Doubled
// braces are literal ones in fmt: "coins": 5 gives {"version": 1, "values": {"coins": 5}}.
std::string Doc(std::string_view values) {
  return fmt::format(R"({{"version": 1, "values": {{{}}}}})", values);
}

// Half of a document the serializer itself wrote, so the closing brace of the outer object is
// always missing.
std::string Truncated() {
  std::string whole = PrefsFile::Serialize({{"bestScore", 1200}, {"playerName", std::string("Finn")}});
  return whole.substr(0, whole.size() / 2);
}

// The entries go from unusable bytes through the top-level members to single values, each with its
// own reason. The bad string puts C3, which needs a continuation byte, before 28, and stands
// outside the raw literals because escapes are not processed in those. 3000000000 exceeds the
// largest int, 2147483647, and 1e300 fits a double but not a float.
const Damaged kDamaged[] = {
    {"Empty", "", "it is empty"},
    {"Truncated", Truncated(), "in the middle of the JSON text"},
    {"NotJson", "bestScore=1200\n", "not valid UTF-8 JSON"},
    {"BinaryGarbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 19), "not valid UTF-8 JSON"},
    {"ZeroBytes", std::string(4096, '\0'), "not valid UTF-8 JSON"},
    {"TrailingBytes", Doc("") + "}", "not valid UTF-8 JSON"},
    {"InvalidUtf8InAString",
     Doc(R"("name": {"string": "Fi)"
         "\xc3\x28"
         R"(nn"})"),
     "not valid UTF-8 JSON"},
    {"TopLevelArray", R"([{"version": 1}])", "the top level is a JSON array"},
    {"NoVersion", R"({"values": {}})", "\"version\" is missing"},
    {"NewerVersion", R"({"version": 2, "values": {}})", "it has version 2"},
    {"UnknownMember", R"({"version": 1, "values": {}, "owner": "x"})", "unknown member \"owner\""},
    {"NoValues", R"({"version": 1})", "\"values\" is missing"},
    {"ValuesAnArray", R"({"version": 1, "values": [1, 2]})", "\"values\" is a JSON array"},
    {"BareNumber", Doc(R"("coins": 5)"), "the value of \"coins\" is not one of"},
    {"TwoKinds", Doc(R"("coins": {"int": 5, "float": 5.0})"), "the value of \"coins\" is not one of"},
    {"UnknownKind", Doc(R"("music": {"bool": true})"), "\"music\" has the unknown kind \"bool\""},
    {"IntHoldsAString", Doc(R"("coins": {"int": "5"})"), "\"coins\" is marked int but holds a string"},
    {"IntHoldsAFraction", Doc(R"("coins": {"int": 1.5})"), "\"coins\" is marked int but holds 1.5"},
    {"IntOutOfRange", Doc(R"("coins": {"int": 3000000000})"),
     "the int 3000000000 of \"coins\" is out of range"},
    {"FloatHoldsAString", Doc(R"("volume": {"float": "0.5"})"),
     "\"volume\" is marked float but holds a string"},
    {"FloatOutOfRange", Doc(R"("volume": {"float": 1e300})"), "of \"volume\" is out of range"},
    {"StringHoldsANumber", Doc(R"("name": {"string": 7})"), "\"name\" is marked string but holds a number"},
    {"DuplicateKey", Doc(R"("coins": {"int": 1}, "coins": {"int": 2})"), "the key \"coins\" appears twice"},
};

class DamagedPrefsFileTest : public ::testing::TestWithParam<Damaged> {
 protected:
  // Runs even when an ASSERT ends the test early, so the next test does not inherit an open store.
  void TearDown() override { Preferences::Close(); }
  test::TempDir dir;
};

TEST_P(DamagedPrefsFileTest, IsMovedAsideReportedOnceAndDefaultsApply) {
  const Damaged& damaged = GetParam();
  const fs::path file = dir.path() / "prefs.json";
  WriteBytes(file, damaged.bytes);

  LogCapture log;
  // False reports that the stored settings were not usable. The store is open all the same, as the
  // setters and getters below rely on.
  EXPECT_FALSE(Preferences::Open(dir.str()));
  ASSERT_EQ(log.lines().size(), 1u);
  const engine::LogLine line = log.lines()[0];
  EXPECT_EQ(line.level, LogLevel::Error);
  EXPECT_NE(line.text.find("Preferences: cannot use " + file.string()), std::string::npos) << line.text;
  EXPECT_NE(line.text.find(damaged.reason), std::string::npos) << line.text;
  EXPECT_TRUE(PrefsFile::IsValidUtf8(line.text)) << "the log line copies no raw bytes of the file";

  std::set<std::string> names = FileNames(dir.path());
  // One name means the file was moved rather than copied, and that no new prefs.json is written
  // until something changes.
  ASSERT_EQ(names.size(), 1u);
  const std::string aside = *names.begin();
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(aside.rfind("prefs.json.broken-", 0), 0u) << aside;
  EXPECT_NE(line.text.find(aside), std::string::npos) << "the line names where the file went: " << line.text;
  EXPECT_EQ(ReadBytes(dir.path() / aside), damaged.bytes) << "the damaged file is kept as it was";

  // Several of the documents name "coins", and DuplicateKey even gives it a valid int first.
  // Nothing from a refused file may leak into the store.
  EXPECT_FALSE(Preferences::HasKey("coins"));
  EXPECT_EQ(Preferences::GetInt("coins", 9), 9);

  // The game carries on with a fresh file next to the kept one.
  Preferences::SetInt("coins", 1);
  Preferences::Close();
  EXPECT_TRUE(Preferences::Open(dir.str()));
  EXPECT_EQ(Preferences::GetInt("coins"), 1);
  EXPECT_EQ(ReadBytes(dir.path() / aside), damaged.bytes);
  // The log is still being captured, so this also shows that the reopening above had nothing to
  // report.
  EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Contents, DamagedPrefsFileTest, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<Damaged>& c) {
                           return std::string(c.param.name);
                         });

TEST(DamagedPrefsFile, EarlierDamagedFilesAreNeverOverwritten) {
  test::TempDir dir;
  // Occupy the names the next few seconds would give, so the new one must find another.
  std::set<std::string> occupied;
  // Covers the current second and the next two, each with the plain name and the "-2" one, which
  // makes six occupied names.
  for (int second = 0; second < 3; ++second) {
    std::time_t t = std::time(nullptr) + second;
    std::tm utc{};
    // The names are built in UTC, so the stamps do not depend on the machine's time zone.
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    for (std::string suffix : {"", "-2"}) {
      std::string name = fmt::format("prefs.json.broken-{}{}", stamp, suffix);
      WriteBytes(dir.path() / name, "earlier " + name);
      occupied.insert(name);
    }
  }
  WriteBytes(dir.path() / "prefs.json", "{broken");
  LogCapture log;
  EXPECT_FALSE(Preferences::Open(dir.str()));
  // Closing between the two rounds lets the second Open start afresh and find the newly damaged
  // file.
  Preferences::Close();
  WriteBytes(dir.path() / "prefs.json", "{broken again");
  EXPECT_FALSE(Preferences::Open(dir.str()));
  Preferences::Close();

  EXPECT_EQ(log.count("moved it to"), 2);
  std::set<std::string> names = FileNames(dir.path());
  // Six earlier files plus the two moved ones make eight. A smaller number would mean that a name
  // was used twice.
  EXPECT_EQ(names.size(), occupied.size() + 2);
  std::vector<std::string> contents;
  for (const std::string& name : names) {
    std::string bytes = ReadBytes(dir.path() / name);
    if (occupied.count(name)) {
      EXPECT_EQ(bytes, "earlier " + name);
    } else {
      contents.push_back(bytes);
    }
  }
  // The set is ordered by name, which need not follow the order of the two rounds, so the contents
  // are sorted before comparing.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"{broken", "{broken again"}));
}

TEST(DamagedPrefsFile, UnreadableFileIsMovedAside) {
  test::TempDir dir;
  // A folder under the file's name cannot be read as a file, but it can still be renamed, with its
  // contents inside.
  fs::create_directory(dir.path() / "prefs.json");
  WriteBytes(dir.path() / "prefs.json" / "inside", "kept");
  LogCapture log;
  EXPECT_FALSE(Preferences::Open(dir.str()));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.count("cannot be read"), 1);
  Preferences::SetInt("coins", 3);
  Preferences::Close();

  std::set<std::string> names = FileNames(dir.path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names.count("prefs.json"));
  // "prefs.json" is a prefix of the moved name and therefore sorts first, so the last of the two
  // names is the one moved aside.
  const std::string aside = *names.rbegin();
  EXPECT_EQ(ReadBytes(dir.path() / aside / "inside"), "kept");
  EXPECT_TRUE(Preferences::Open(dir.str()));
  EXPECT_EQ(Preferences::GetInt("coins"), 3);
  Preferences::Close();
}

// --- crash safety --------------------------------------------------------------------------

// Two full states that share no value, so any mixture of them is recognisable.
PrefsValues CrashState(char which) {
  PrefsValues values;
  values["state"] = std::string(1, which);
  // Either state has 601 values: the marker, 300 scores and 300 texts. The score keys are shared
  // but change kind, so score5 is the int 5 in A and the float 5.5 in B; the text keys differ
  // altogether.
  for (int i = 0; i < 300; ++i) {
    if (which == 'A') {
      values[fmt::format("score{}", i)] = i;
      values[fmt::format("name{}", i)] = fmt::format("鲨鱼 A-{} \"quoted\"", i);
    } else {
      values[fmt::format("score{}", i)] = static_cast<float>(i) + 0.5f;
      values[fmt::format("label{}", i)] = fmt::format("shark B-{}\nsecond line", i);
    }
  }
  return values;
}

void Apply(const PrefsValues& values) {
  // Without this, the name keys of A would stay behind in B and the saved file would match neither
  // state. The test counts on the emptied store not reaching the disk before Save.
  Preferences::DeleteAll();
  for (const auto& [key, value] : values) Store(key, value);
}

// Runs in the forked child: saves the two states in turn as fast as it can and writes a byte to
// `savedFd` after every save. Never returns.
[[noreturn]] void SaveForever(const std::string& folder, int savedFd) {
  const PrefsValues states[2] = {CrashState('A'), CrashState('B')};
  Preferences::Open(folder);
  for (unsigned n = 0;; ++n) {
    Apply(states[n % 2]);
    // _exit skips the exit handlers and buffered output the child inherited from the test process.
    // The different codes show in the parent's failure message which call went wrong.
    if (!Preferences::Save()) ::_exit(3);
    if (::write(savedFd, "s", 1) != 1) ::_exit(4);
  }
}

// Blocks until the child reports a save. Once the child is gone, read returns 0 and the result is
// false, but only because the parent has closed its own copy of the write end; otherwise it would
// wait for ever.
bool WaitForSave(int savedFd) {
  char byte = 0;
  return ::read(savedFd, &byte, 1) == 1;
}

TEST(PreferencesCrash, KilledWhileSavingLeavesOneWholeState) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.json";
  // The file is compared with these bytes as a whole, so Save must write exactly what Serialize
  // returns for the same values.
  const std::string stateA = PrefsFile::Serialize(CrashState('A'));
  const std::string stateB = PrefsFile::Serialize(CrashState('B'));
  ASSERT_NE(stateA, stateB);

  // The seed is random on each run and goes into the trace, so a failure shows which one was used.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(fmt::format("seed {}", seed));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> partOfASave(0.0, 1.0);

  constexpr int kKills = 60;
  int inTheMiddleOfAWrite = 0;
  int sawA = 0;
  int sawB = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(fmt::format("kill {}", kill));
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not get past this block, or it would go on running the parent's half of the
    // test. SaveForever guarantees that by never returning.
    if (child == 0) {
      ::close(saved[0]);
      SaveForever(dir.str(), saved[1]);
    }
    ::close(saved[1]);
    // Let a few saves pass (an odd or even number, so either state can be the last complete
    // one), time one save cycle, then kill at a random point of the next.
    bool saving = WaitForSave(saved[0]);
    for (int extra = static_cast<int>(rng() % 2); saving && extra > 0; --extra)
      saving = WaitForSave(saved[0]);
    const auto cycleStart = std::chrono::steady_clock::now();
    saving = saving && WaitForSave(saved[0]);
    const auto cycle = std::chrono::steady_clock::now() - cycleStart;
    // The wait is a random share of the cycle just timed: a cycle of 4 ms and a draw of 0.25 give
    // 1 ms. Scaling it this way spreads the kills over a save on fast and slow disks alike.
    if (saving)
      std::this_thread::sleep_for(
          std::chrono::duration_cast<std::chrono::microseconds>(cycle * partOfASave(rng)));
    ::kill(child, SIGKILL);
    ::close(saved[0]);
    int status = 0;
    // Waiting comes before looking at the folder, because kill only sends the signal. Once the
    // child has been reaped, nothing changes the files any more.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(saving && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving child stopped by itself, status " << status;

    // A temporary file still present means the kill came between its creation and the rename. The
    // next child clears it when it opens the folder, so it is not counted again.
    for (const std::string& name : FileNames(dir.path())) {
      if (name.find(".tmp.") != std::string::npos) ++inTheMiddleOfAWrite;
    }
    // At least one save was confirmed before the kill, so the file must exist and be complete,
    // whichever state it holds.
    const std::string onDisk = ReadBytes(file);
    ASSERT_TRUE(onDisk == stateA || onDisk == stateB)
        << "after the kill the file holds " << onDisk.size() << " bytes, neither state (" << stateA.size()
        << " or " << stateB.size() << " bytes)";
    (onDisk == stateA ? sawA : sawB)++;
  }

  // A new start reads the last state without a complaint and clears the killed writes' debris.
  LogCapture log;
  ASSERT_TRUE(Preferences::Open(dir.str()));
  EXPECT_TRUE(log.lines().empty());
  const std::string state = Preferences::GetString("state");
  EXPECT_TRUE(state == "A" || state == "B") << state;
  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"prefs.json"});
  Preferences::Close();

  // These figures are printed and not asserted, because where the kills land depends on the
  // machine's timing.
  std::printf("[ crash    ] %d kills: %d left state A, %d state B; %d landed inside a write\n", kKills, sawA,
              sawB, inTheMiddleOfAWrite);
}

}  // namespace
