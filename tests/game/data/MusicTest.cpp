// The layered music through a match: layer 0 on play, layers joining in step at levels 3 to 5,
// pause on a loss, resume after a revive, the sources back in the pool at the reset.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Preferences.h"
#include "game/data/SongCtrl.h"
#include "game/data/SoundSourceProxy.h"
#include "game/shell/LocalSave.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/MainScene.h"
#include "game/shell/Send.h"
#include "support/TestHost.h"

namespace {

// Drives the song controller through whole matches by posting the game's messages and stepping
// frames, then reads the state of its audio sources. The fixture builds the real scene on a silent
// output and puts generated tones straight into the layer slots, so its matches need no song
// files. Later tests leave playback and check the stored level, and which song lists and addresses
// the loader accepts. Preferences and the storage path are process-wide, so they are set before a
// scene is built and put back at the end.
std::shared_ptr<const engine::AudioClip> Tone(const std::string& name, float level) {
  // The factor 2 is the two interleaved channels. A constant level will do, since the tests
  // compare positions and volumes and never the sound itself.
  std::vector<float> pcm(static_cast<size_t>(engine::AudioClip::kFrequency) * 2 * 20, level);  // 20 s
  return std::make_shared<engine::AudioClip>(name, std::move(pcm));
}

class MusicTest : public ::testing::Test {
 protected:
  MusicTest() {
    engine::Preferences::Open(dir.str());
    engine::Application::setPersistentDataPath(dir.str());
    BuildMainScene(host.scene());
    host.step(3);  // the opening sequence
    songs = SongCtrl::Instance();
    // Done after the opening steps, when the controller exists. Each slot gets a clip of its own,
    // so a test can tell by pointer which layer a source plays.
    for (int i = 0; i < 5; ++i) songs->_LayerClips[static_cast<size_t>(i)] = Tone("layer" + std::to_string(i), 0.1f);
  }
  ~MusicTest() override {
    engine::Preferences::Close();
    engine::Application::setPersistentDataPath("");  // the folder goes with this test
  }

  // Uses at(), so an index with no source throws and fails the test instead of reading past the
  // end.
  engine::AudioSource* source(size_t i) { return songs->_SoundProxys.at(i)->audioSource.get(); }
  static void Post(SendType kind) { Send::SendMsg(kind, EmptyArgs()); }

  // Declared first and so destroyed last: the folder outlives the scene that stores its data
  // there.
  test::TempDir dir;
  test::TestHost host;
  // Declared after the host, so it is destroyed while the engine it was given still exists.
  engine::AudioMixer mixer{host.engine(), std::make_unique<engine::NullAudioOutput>()};
  SongCtrl* songs = nullptr;
};

TEST_F(MusicTest, LayersJoinInStepAndTheMusicFollowsTheMatch) {
  Post(SendType::Play);
  ASSERT_EQ(songs->_SoundProxys.size(), 1u);
  EXPECT_EQ(source(0)->clip, songs->_LayerClips[0]);
  host.step(90);
  // The first layer must have moved on before others join; at position 0 a layer started from the
  // beginning would look in step.
  EXPECT_GT(source(0)->timeSamples(), 0);

  struct LevelUp {
    int level;
    size_t sources;
  };
  // Levels 3, 4 and 5 add one source each. Levels 2, 6 and 7 add none, so the count stays at four
  // although five clips are loaded.
  for (LevelUp up : {LevelUp{2, 1}, LevelUp{3, 2}, LevelUp{4, 3}, LevelUp{5, 4}, LevelUp{6, 4}, LevelUp{7, 4}}) {
    songs->OnPlayerLevelUp(up.level);
    EXPECT_EQ(songs->_SoundProxys.size(), up.sources) << "level " << up.level;
    // Makes each layer join at a different point: level 3 comes after 90 + 37 = 127 frames, level
    // 4 after 164 and level 5 after 201. A layer started at 0 would lag by that much.
    host.step(37);
  }
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(source(i)->clip, songs->_LayerClips[i]);
    EXPECT_EQ(source(i)->timeSamples(), source(0)->timeSamples()) << "layer " << i << " is out of step";
  }

  Post(SendType::Lose);
  // Read before another frame runs, so the 60 frames that follow would show up as a difference if
  // any source kept playing.
  int64_t pausedAt = source(0)->timeSamples();
  host.step(60);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(source(i)->isPlaying());
    EXPECT_EQ(source(i)->timeSamples(), pausedAt);
  }

  // Remembers the proxies themselves, because a count of four alone would not reveal sources that
  // were swapped for new ones.
  std::vector<SoundSourceProxy*> before;
  for (auto& p : songs->_SoundProxys) before.push_back(p.get());
  Post(SendType::Continue);
  Post(SendType::Play);
  host.step(30);
  Post(SendType::Play);  // the play button shown again after the revive: still no new source
  host.step(30);
  ASSERT_EQ(songs->_SoundProxys.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(songs->_SoundProxys[i].get(), before[i]);
    EXPECT_TRUE(source(i)->isPlaying());
    EXPECT_EQ(source(i)->timeSamples(), source(0)->timeSamples());
  }
  EXPECT_GT(source(0)->timeSamples(), pausedAt);  // resumed, not restarted
  // Upper bound of 88,200 samples, two seconds at 44.1 kHz, for the 60 frames stepped since the
  // revive: the music may not jump ahead either.
  EXPECT_LT(source(0)->timeSamples(), pausedAt + 44100 * 2);
}

TEST_F(MusicTest, EveryMatchStartsWithOneSourceAndTheOldOnesAreBackInThePool) {
  for (int match = 0; match < 2; ++match) {
    Post(SendType::Play);
    songs->OnPlayerLevelUp(3);
    songs->OnPlayerLevelUp(4);
    host.step(20);
    // Collected before the reset, which empties the controller's list; afterwards these objects
    // could no longer be reached through it.
    std::vector<engine::GameObject*> used;
    for (auto& p : songs->_SoundProxys) used.push_back(&p->gameObject());
    Post(SendType::ResetResource);
    Post(SendType::Init);
    for (engine::GameObject* go : used) EXPECT_FALSE(go->activeSelf());
    EXPECT_TRUE(songs->_SoundProxys.empty());
    EXPECT_EQ(songs->_Layer, 0);
    EXPECT_FALSE(songs->_IsContinue);
    Post(SendType::Play);
    ASSERT_EQ(songs->_SoundProxys.size(), 1u) << "match " << match;
    // A free source from the pool: the four made at set-up serve every match.
    EXPECT_EQ(ObjectPool::Instance->objectDic.at(SongCtrl::soundSourcePath).created, 4);
    // No frame has run since this play, so a source reused from the pool must have been rewound
    // and not left where the last match stopped.
    EXPECT_EQ(source(0)->timeSamples(), 0);
    Post(SendType::ResetResource);
    Post(SendType::Init);
  }
}

TEST_F(MusicTest, WithSoundOffEveryLayerPlaysSilently) {
  LocalSave::SetInt(LocalSave::SoundKey, 0);
  Post(SendType::Play);
  songs->OnPlayerLevelUp(3);
  ASSERT_EQ(songs->_SoundProxys.size(), 2u);
  // Sound off means volume 0 on a running source, not a source left out, so the layers still
  // advance together.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(source(i)->volume, 0.0f);
    EXPECT_TRUE(source(i)->isPlaying());
  }
  LocalSave::SetInt(LocalSave::SoundKey, 1);  // read when a source starts: the next one is heard
  songs->OnPlayerLevelUp(4);
  EXPECT_EQ(source(2)->volume, 1.0f);
}

// The packaged list's addresses name the songs folder of wherever the game is installed: a
// space or a '#' in that path must not end the address or turn into a fragment.
TEST(SongListAddresses, AnInstallFolderWithASpaceAndAHashStaysOneFileAddress) {
  namespace fs = std::filesystem;
  // A plain test without the fixture, because the data path has to change before the scene is
  // built and the fixture builds it in its constructor.
  test::TempDir dir;
  const fs::path data = dir.path() / "My Games #1" / "share";
  fs::create_directories(data);
  const std::string packaged = engine::Application::dataPath();
  // Links to the real assets let the scene load from the oddly named folder without copying them.
  fs::create_directory_symlink(fs::path(packaged) / "Resources", data / "Resources");
  fs::create_directory_symlink(fs::path(packaged) / "StreamingAssets", data / "StreamingAssets");
  engine::Application::setDataPath(data.string());
  engine::Preferences::Open(dir.str());
  engine::Application::setPersistentDataPath(dir.str());
  {
    test::TestHost host;
    BuildMainScene(host.scene());
    host.step(3);
    ASSERT_FALSE(SongCtrl::Instance()->_SongDTOs().empty());
    // The space becomes %20 and the '#' becomes %23, while the braces of {0} stay as they are,
    // because the layer number is still to be formatted in.
    EXPECT_EQ(SongCtrl::Instance()->_SongDTOs()[0]->_linkLayer,
              "file://" + dir.str() + "/My%20Games%20%231/share/songs/Reef{0}.mp3");
  }
  engine::Preferences::Close();
  engine::Application::setPersistentDataPath("");
  engine::Application::setDataPath(packaged);
}

TEST_F(MusicTest, TheLevelIsStoredAndZeroOnAFreshDevice) {
  EXPECT_EQ(SongCtrl::Level(), 0);
  SongCtrl::SetLevel(2);
  // Reads through the literal key on purpose: a renamed key would lose the levels already stored
  // on devices.
  EXPECT_EQ(LocalSave::GetInt("level_key", 0), 2);
  EXPECT_EQ(SongCtrl::Level(), 2);
}

TEST_F(MusicTest, TheSongListPointsAtTheGeneratedSongsAndRejectsBadRecords) {
  ASSERT_EQ(songs->_SongDTOs().size(), 3u);
  EXPECT_EQ(songs->_SongDTOs()[0]->_name, "Reef");
  EXPECT_EQ(songs->_SongDTOs()[0]->_linkLayer, "file://" + SongCtrl::GeneratedSongsFolder() + "/Reef{0}.mp3");

  std::string error;
  EXPECT_TRUE(songs->LoadSongList(R"([{"_name": "A", "_linkFull": "http://x/A.mp3", "_linkLayer": "http://x/A{0}.mp3"}])",
                                  error));
  EXPECT_EQ(songs->_SongDTOs().size(), 1u);
  // In turn: no JSON, an empty array, a pattern without a layer field, a pattern with field 1
  // instead of 0, and a record without a name. A list left with no usable entry fails as a whole,
  // whereas the next test's list survives on one good entry.
  for (const char* bad : {"not json", "[]", R"([{"_name": "B", "_linkLayer": "http://x/B.mp3"}])",
                          R"([{"_name": "C", "_linkLayer": "http://x/C{1}.mp3"}])", R"([{"_linkLayer": "{0}"}])"}) {
    EXPECT_FALSE(songs->LoadSongList(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(songs->_SongDTOs()[0]->_name, "A") << "a bad list keeps the old one";
  }
}

TEST_F(MusicTest, EntriesThatAreNotPlainFileNamesOrSafePatternsAreSkippedOneLineEach) {
  // The name becomes "<name>1.mp3" in the data folder; the pattern is formatted with the layer.
  struct Bad {
    std::string name;
    std::string linkLayer;
    const char* reason;
  };
  const std::string link = "http://x/A{0}.mp3";
  // The string with a NUL is built with its length, 3, or it would end at "a". The name of 101
  // bytes is one over its limit, and "x..y" is refused although it is no parent folder.
  const std::vector<Bad> bad = {
      {"../../x", link, "path separator"},
      {"/etc/x", link, "path separator"},
      {"a\\b", link, "path separator"},
      {"..", link, "\"..\""},
      {"x..y", link, "\"..\""},
      {".", link, "\".\""},
      {std::string("a\0b", 3), link, "control character"},
      {"tab\there", link, "control character"},
      {std::string(101, 'n'), link, "longer than 100 bytes"},
      {"", link, "no _name"},
      {"W", "http://x/{0:>2000000000}.mp3", "width or precision above 32"},
      {"P", "http://x/{0:.99999999999}.mp3", "width or precision above 32"},
      {"D", "http://x/{0:{1}}.mp3", "holds another field"},
      {"L", "http://x/{0}" + std::string(3000, 'a'), "longer than 2048 bytes"},
  };
  nlohmann::json list = nlohmann::json::array();
  for (const Bad& b : bad) list.push_back({{"_name", b.name}, {"_linkFull", "http://x/A.mp3"}, {"_linkLayer", b.linkLayer}});
  // The good entry comes last, so it is reached only if loading goes on past all the bad ones.
  list.push_back({{"_name", "Good"}, {"_linkFull", "http://x/G.mp3"}, {"_linkLayer", "http://x/G{0}.mp3"}});

  // Starts after the fixture has built the scene, so lines from the opening sequence do not upset
  // the exact count below.
  engine::LogCapture log;
  std::string error;
  // The dump escapes control characters, so the NUL and the tab arrive as valid JSON and are
  // refused by the name check, not by the parser.
  ASSERT_TRUE(songs->LoadSongList(list.dump(), error)) << error;
  ASSERT_EQ(songs->_SongDTOs().size(), 1u);
  EXPECT_EQ(songs->_SongDTOs()[0]->_name, "Good");
  const std::vector<engine::LogLine> lines = log.lines();
  ASSERT_EQ(lines.size(), bad.size());
  for (size_t i = 0; i < bad.size(); ++i) {
    const std::string& line = lines[i].text;
    // A find at position 0 tests for a prefix. Entries are numbered from 1, and the space after
    // the number keeps entry 1 from matching entries 10 to 14.
    EXPECT_EQ(line.rfind(fmt::format("Song list: entry {} ", i + 1), 0), 0u) << line;
    EXPECT_NE(line.find(bad[i].reason), std::string::npos) << line;
  }
}

}  // namespace
