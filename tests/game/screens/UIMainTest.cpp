// The main screen with the real scene: its settings and the play sequence that fetches and
// loads the current song before the HUD.
#include "game/screens/UIMain.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/data/RefLanguage.h"
#include "game/data/RetryBackoff.h"
#include "game/data/SongCtrl.h"
#include "game/shell/LocalSave.h"
#include "game/shell/MainScene.h"
#include "game/shell/WindowMgr.h"
#include "support/Files.h"
#include "support/LoopbackServer.h"
#include "support/Mp3Fixture.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;

// Runs the real main screen against a local HTTP server that plays the song host, with preferences
// and songs in a temporary folder. The test thread steps the frames while the server answers on a
// thread of its own, so the request counts are shared under `mutex`. A play test publishes a list
// with useSongs, arranges files or failures, presses play, then steps until the main screen closes
// or the pop-up shows.
class UIMainTest : public ::testing::Test {
 protected:
  UIMainTest() {
    // Both must point into the temporary folder before the scene is built, so that the screen
    // starts from this folder's settings and files.
    engine::Preferences::Open(dir.str());
    engine::Application::setPersistentDataPath(dir.str());
    // Retries after failures wait on the wall clock: short delays keep the tests quick.
    RetryBackoff::firstDelay = std::chrono::milliseconds(50);
    RetryBackoff::maxDelay = std::chrono::milliseconds(200);
    mp3 = test::EncodeMp3(test::Sine(1.0, 330, 0.3f));
    // A request is counted before it is answered, so refused ones count too. Names in `broken`
    // then get a 404, `portal` turns the rest into a web page, and otherwise each name gets the
    // same one-second tone. One tone for the full song and its layers keeps their lengths equal,
    // which play requires.
    server.http.Get(R"(/songs/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::string file = req.matches[1];
      {
        std::lock_guard lock(mutex);
        ++requests[file];
      }
      if (broken.count(file)) {
        res.status = 404;
        return;
      }
      if (portal) {
        // No status is set, so httplib answers 200: only the content type and the body tell this
        // page from a song.
        res.set_content("<html>Sign in to continue</html>", "text/html");
        return;
      }
      res.set_content(std::string(mp3.begin(), mp3.end()), "audio/mpeg");
    });
    server.start();
    BuildMainScene(host.scene());
    // These frames let the scene start, so each test begins with the main screen already open.
    host.step(3);
    ui = UIMain::Instance();
  }
  ~UIMainTest() override {
    // The handler uses members declared after `server`, and those are destroyed before it, so the
    // server has to stop before any member goes.
    server.stop();
    engine::Preferences::Close();
    engine::Application::setPersistentDataPath("");
    // The delays are static and outlive the fixture. RetryBackoffTest counts on one second
    // doubling up to 32.
    RetryBackoff::firstDelay = std::chrono::seconds(1);
    RetryBackoff::maxDelay = std::chrono::seconds(32);
  }

  // For "Reef" the full link ends in /songs/Reef.mp3 and the layer link in /songs/Reef{0}.mp3,
  // where {0} becomes the layer number, 1 to 4. Names go into the JSON unescaped, so they must
  // hold no quotes or backslashes. A failed ASSERT_TRUE returns from this helper only: the calling
  // test is marked failed but runs on.
  void useSongs(std::initializer_list<const char*> names) {
    std::string list = "[";
    for (const char* n : names) {
      // A size above 1 means an entry already follows the opening bracket, so the first entry gets
      // no comma.
      if (list.size() > 1) list += ",";
      list += R"({"_name": ")" + std::string(n) + R"(", "_linkFull": ")" + server.url("/songs/") + n +
              R"(.mp3", "_linkLayer": ")" + server.url("/songs/") + n + R"({0}.mp3"})";
    }
    std::string error;
    ASSERT_TRUE(SongCtrl::Instance()->LoadSongList(list + "]", error)) << error;
  }
  void putFiles(const std::string& song) {
    // The empty part is the full song: "Reef" gives Reef1.mp3 to Reef4.mp3 and Reef.mp3.
    for (const char* part : {"1", "2", "3", "4", ""}) test::WriteFile(dir, song + part + ".mp3", mp3);
  }
  // Sums over all file names, repeats included: a play with nothing stored adds 5, one for the
  // full song and four for the layers.
  int requestCount() {
    std::lock_guard lock(mutex);
    int n = 0;
    for (auto& [file, count] : requests) n += count;
    return n;
  }
  // Frames at a real pace (downloads run on the wall clock) until `done` or 10 s.
  template <class Pred>
  bool stepUntil(Pred done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      host.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more after the loop, so a condition met by the very last frame still counts, and
    // a timeout returns false.
    return done();
  }
  bool popupShown() { return ui->_popupPanel->gameObject().activeSelf(); }
  bool loadingShown() { return ui->_loadingPanel->gameObject().activeSelf(); }
  bool allClips() {
    for (auto& c : SongCtrl::Instance()->_LayerClips) {
      if (!c) return false;
    }
    return true;
  }

  // Members are destroyed in reverse order, so the folder goes last, after the host and the server
  // that may still use its files.
  test::TempDir dir;
  test::LoopbackServer server;
  std::vector<uint8_t> mp3;
  std::mutex mutex;
  std::map<std::string, int> requests;
  std::set<std::string> broken;
  // Atomic because the test thread switches it while the server thread reads it.
  std::atomic<bool> portal{false};
  test::TestHost host;
  // Takes the host's engine, so it must stay declared after `host`.
  engine::AudioMixer mixer{host.engine(), std::make_unique<engine::NullAudioOutput>()};
  UIMain* ui = nullptr;
};

TEST_F(UIMainTest, TheRootOpensTheMainScreenWithItsSettingsFolded) {
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->hasOpen);
  EXPECT_FLOAT_EQ(ui->_settingPanel->rect().height, 120);
  EXPECT_FALSE(loadingShown());
  EXPECT_FALSE(popupShown());
  EXPECT_EQ(ui->_nameInput->text(), "You");

  ui->_settingBtn->Press();
  // The panel unfolds over several frames, from 120 to 360, so its height is checked only after
  // they have run.
  host.stepSeconds(0.2);
  EXPECT_NEAR(ui->_settingPanel->rect().height, 360, 0.01f);
  EXPECT_TRUE(ui->_isSettingOpen);
  // Reopening folds it again, whatever state it was left in.
  WindowMgr::Instance().CloseWindow<UIMain>();
  WindowMgr::Instance().OpenWindow<UIMain>();
  EXPECT_FLOAT_EQ(ui->_settingPanel->rect().height, 120);
  EXPECT_FALSE(ui->_isSettingOpen);
}

TEST_F(UIMainTest, ItsLabelsFollowTheLanguage) {
  auto* label = ui->_playBtn->transform().find("Label")->gameObject().getComponent<engine::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Play");
  RefLanguage::CurLang(SystemLanguage::ChineseSimplified);
  EXPECT_EQ(label->text, "开始");
  ui->ErrorDlSong();  // the pop-up's label takes its text when it is first shown
  auto* message = ui->_popupPanel->transform().find("Message")->gameObject().getComponent<engine::Text>();
  EXPECT_EQ(message->text, "下载失败。\n请检查网络后重试。");
  RefLanguage::CurLang(SystemLanguage::English);
  EXPECT_EQ(label->text, "Play");
}

TEST_F(UIMainTest, ButtonsClickUnlessTheSoundIsOff) {
  engine::AudioSource* click = SongCtrl::Instance()->_BtnSource();
  ASSERT_NE(click, nullptr);
  ASSERT_NE(click->clip, nullptr) << "the generated click is loaded at start";
  EXPECT_GT(click->clip->length(), 0.02f);
  EXPECT_LT(click->clip->length(), 0.2f) << "a click, not a song";

  ui->_settingBtn->Press();
  EXPECT_TRUE(click->isPlaying());
  EXPECT_FLOAT_EQ(click->volume, 1);
  ui->_soundBtn->Press();  // sound off: this press still clicked with the old setting
  click->Stop();
  // The volume is set at the press itself, so it takes this further press for the stored "off" to
  // reach the click.
  ui->_settingBtn->Press();
  EXPECT_FLOAT_EQ(click->volume, 0);
}

TEST_F(UIMainTest, SoundVibrationAndTheNameAreStoredAtOnce) {
  auto* soundImage = dynamic_cast<engine::Image*>(ui->_soundBtn->targetGraphic.get());
  ASSERT_NE(soundImage, nullptr);
  EXPECT_EQ(soundImage->sprite, ui->_soundSprites[0]);
  ui->_soundBtn->Press();
  // The default passed is the opposite of the value expected, here and in the checks below, so a
  // key that was never written fails the test.
  EXPECT_EQ(LocalSave::GetInt("sound_key", 1), 0);
  EXPECT_EQ(soundImage->sprite, ui->_soundSprites[1]);
  EXPECT_FALSE(UIMain::_IsSoundOn());
  ui->_soundBtn->Press();
  EXPECT_EQ(LocalSave::GetInt("sound_key", 0), 1);
  EXPECT_EQ(soundImage->sprite, ui->_soundSprites[0]);

  ui->_vibrateBtn->Press();
  EXPECT_EQ(LocalSave::GetInt("vibrate_key", 1), 0);
  EXPECT_FALSE(engine::Haptics::enabled());

  ui->_nameInput->setText("Jaws");
  EXPECT_EQ(LocalSave::GetString("name_key", "You"), "Jaws");
  ui->_nameInput->setText("");
  // An empty name is a stored value, not a missing one: without the key, the read below would give
  // the default "You".
  EXPECT_TRUE(LocalSave::HasKey("name_key"));
  EXPECT_EQ(LocalSave::GetString("name_key", "You"), "");
}

TEST_F(UIMainTest, WithEveryFilePresentNothingIsDownloadedAndTheHudOpensAfterTheFifthClip) {
  useSongs({"Reef"});
  putFiles("Reef");
  ui->_playBtn->Press();
  EXPECT_TRUE(stepUntil([&] { return !ui->hasOpen; }));
  EXPECT_EQ(requestCount(), 0);
  EXPECT_TRUE(allClips());
  EXPECT_FALSE(loadingShown());
  EXPECT_EQ(WindowMgr::Instance().allList.count("UIIngame"), 1u);  // the HUD was asked for
}

TEST_F(UIMainTest, MissingFilesAreDownloadedThenLoaded) {
  useSongs({"Abyss"});
  test::WriteFile(dir, "Abyss3.mp3", mp3);  // one already there
  ui->_playBtn->Press();
  // Checked before any frame is stepped: the press itself must show the panel.
  EXPECT_TRUE(loadingShown());
  EXPECT_TRUE(stepUntil([&] { return !ui->hasOpen; }));
  // Five files make a song and Abyss3.mp3 is on disk, which leaves four to fetch.
  EXPECT_EQ(requestCount(), 4);
  for (const char* f : {"Abyss1.mp3", "Abyss2.mp3", "Abyss4.mp3", "Abyss.mp3"}) {
    EXPECT_TRUE(fs::exists(dir.path() / f)) << f;
  }
  EXPECT_TRUE(allClips());
}

TEST_F(UIMainTest, AFailedDownloadShowsThePopupOnceAndPlayingAgainWorks) {
  useSongs({"Tide"});
  broken = {"Tide2.mp3", "Tide.mp3"};
  engine::LogCapture log;
  ui->_playBtn->Press();
  // Waits for all five requests and both failure lines, so the checks below see a finished
  // attempt: one failed file does not cancel the others.
  EXPECT_TRUE(stepUntil([&] { return requestCount() == 5 && log.count("link ") == 2; }));
  host.step(5);
  EXPECT_TRUE(popupShown());
  EXPECT_TRUE(ui->_isPopupOpen);
  EXPECT_FALSE(loadingShown());
  EXPECT_TRUE(ui->hasOpen);

  ui->_closePopupBtn->Press();
  EXPECT_FALSE(popupShown());
  broken.clear();
  ui->_playBtn->Press();
  EXPECT_TRUE(stepUntil([&] { return !ui->hasOpen; }));
  EXPECT_EQ(requests["Tide1.mp3"], 1);  // downloaded the first time, present the second
  // Once for the 404 and once for the retry. Tide1.mp3 stays at one because the failed attempt
  // kept the files it did get.
  EXPECT_EQ(requests["Tide2.mp3"], 2);
  EXPECT_TRUE(allClips());
}

TEST_F(UIMainTest, TheStoredLevelPicksTheSongAndWrapsAroundTheList) {
  useSongs({"Reef", "Abyss", "Tide"});
  SongCtrl::SetLevel(4);  // 4 mod 3: the second song
  ui->_playBtn->Press();
  EXPECT_TRUE(stepUntil([&] { return !ui->hasOpen; }));
  // Exactly one song's worth of requests, so neither Reef nor Tide was touched.
  EXPECT_EQ(requestCount(), 5);
  for (const char* f : {"Abyss1.mp3", "Abyss2.mp3", "Abyss3.mp3", "Abyss4.mp3", "Abyss.mp3"}) {
    EXPECT_EQ(requests[f], 1) << f;
  }
}

// The names of a folder's files that were set aside as unusable.
std::set<std::string> SetAside(const fs::path& folder) {
  // "Reef3.mp3.broken-" plus any suffix yields "Reef3.mp3". Being a set, it lists a file once even
  // if several copies of it were set aside.
  std::set<std::string> aside;
  for (const std::string& name : test::FileNames(folder)) {
    if (name.find(".broken-") != std::string::npos) aside.insert(name.substr(0, name.find(".broken-")));
  }
  return aside;
}

TEST_F(UIMainTest, HostileSongNamesWriteNothingOutsideTheDataFolder) {
  // The data folder sits one level inside the temporary one, so a name such as "../up" would leave
  // its files in `dir`, where the comparison below sees them.
  const fs::path data = dir.path() / "data";
  fs::create_directory(data);
  engine::Application::setPersistentDataPath(data.string());
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& name : std::vector<std::string>{"../up", "../../upup", (dir.path() / "abs").string(), "sub/../../x"}) {
    // The links of these entries work, so if a name were accepted its download would succeed and
    // the stray file would show.
    list.push_back({{"_name", name}, {"_linkFull", server.url("/songs/Reef.mp3")},
                    {"_linkLayer", server.url("/songs/Reef{0}.mp3")}});
  }
  list.push_back({{"_name", "Reef"}, {"_linkFull", server.url("/songs/Reef.mp3")},
                  {"_linkLayer", server.url("/songs/Reef{0}.mp3")}});
  std::string error;
  ASSERT_TRUE(SongCtrl::Instance()->LoadSongList(list.dump(), error)) << error;
  // The load succeeds as a whole but drops the four names that lead out of the folder, which
  // leaves Reef as the song to play.
  ASSERT_EQ(SongCtrl::Instance()->_SongDTOs().size(), 1u);
  const std::set<std::string> before = test::FileNames(dir.path());
  ui->_playBtn->Press();
  EXPECT_TRUE(stepUntil([&] { return !ui->hasOpen; }));
  EXPECT_EQ(test::FileNames(dir.path()), before);
  EXPECT_EQ(test::FileNames(data), (std::set<std::string>{"Reef.mp3", "Reef1.mp3", "Reef2.mp3", "Reef3.mp3", "Reef4.mp3"}));
}

TEST_F(UIMainTest, AnErrorPageStoresNothingAndAGoodServerLaterPlays) {
  useSongs({"Reef"});
  portal = true;
  engine::LogCapture log;
  ui->_playBtn->Press();
  // The server reports success for the page, so the pop-up can only come from a check of what was
  // received.
  EXPECT_TRUE(stepUntil([&] { return popupShown(); }));
  EXPECT_NE(log.count("Content-Type text/html"), 0);
  EXPECT_TRUE(test::FileNames(dir.path()).count("Reef1.mp3") == 0) << "an error page is never a song";

  portal = false;
  ui->_closePopupBtn->Press();
  ui->_playBtn->Press();
  EXPECT_TRUE(stepUntil([&] { return !ui->hasOpen; }));
  EXPECT_TRUE(allClips());
}

TEST_F(UIMainTest, StoredFilesThatCannotBeUsedAreSetAsideAndFetchedAgain) {
  // A file that is no audio, one empty, and a layer half as long as the first: each would play
  // wrongly or fail on every later play if it stayed under its name.
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
  };
  const std::vector<uint8_t> half = test::EncodeMp3(test::Sine(0.5, 330, 0.3f));
  for (const Case& c : {Case{"Reef3.mp3", {'<', 'h', 't', 'm', 'l', '>'}}, Case{"Reef.mp3", {}},
                        Case{"Reef2.mp3", half}}) {
    SCOPED_TRACE(c.file);
    // The previous case ended with the main screen closed, so each case opens it again before
    // pressing play.
    WindowMgr::Instance().OpenWindow<UIMain>();
    host.stepSeconds(0.5);  // the window's opening animation
    useSongs({"Reef"});
    putFiles("Reef");
    // Overwrites one of the five good files just stored, so exactly one is unusable.
    test::WriteFile(dir, c.file, c.bytes);
    {
      std::lock_guard lock(mutex);
      // The counts would otherwise carry over from the case before and spoil the exact numbers
      // below.
      requests.clear();
    }
    ui->_playBtn->Press();
    EXPECT_TRUE(stepUntil([&] { return popupShown(); }));
    // The first play sets aside the bad file alone. For the half-second layer this means the layer
    // is blamed, not the one-second files it disagrees with.
    EXPECT_EQ(SetAside(dir.path()), std::set<std::string>{c.file});
    EXPECT_FALSE(fs::exists(dir.path() / c.file));

    ui->_closePopupBtn->Press();
    ui->_playBtn->Press();
    EXPECT_TRUE(stepUntil([&] { return !ui->hasOpen; }));
    // Counted since the clear above, so it covers both plays: the first fetched nothing and the
    // second only the file set aside.
    EXPECT_EQ(requestCount(), 1);
    EXPECT_EQ(requests[c.file], 1);
    auto& clips = SongCtrl::Instance()->_LayerClips;
    // A half-second layer would be off by 0.5 s, ten times the tolerance.
    for (size_t slot = 1; slot < 4; ++slot) EXPECT_NEAR(clips[slot]->length(), clips[0]->length(), 0.05f);
    // Removed so that the next case finds only its own file set aside.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().filename().string().find(".broken-") != std::string::npos) fs::remove(entry.path());
    }
  }
}

TEST_F(UIMainTest, WithTheServerDownPlayIsRetriedOnlyAfterAGrowingDelay) {
  useSongs({"Tide"});
  broken = {"Tide1.mp3", "Tide2.mp3", "Tide3.mp3", "Tide4.mp3", "Tide.mp3"};
  engine::LogCapture log;
  // A player (or a bot) pressing OK and play as fast as the frames come, for a second.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < end) {
    if (popupShown()) ui->_closePopupBtn->Press();
    ui->_playBtn->Press();
    host.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Delays of 50, 100, 200, 200 ... ms: at most 1 + 1000 / 50 attempts even with no delay
  // growth, and at least a few.
  const int attempts = requestCount() / 5;
  EXPECT_GE(attempts, 3);
  // With the growing delays, attempts can start no earlier than 0, 50, 150, 350, 550, 750 and 950
  // ms, which makes seven. Eight leaves one to spare, while a constant 50 ms could give far more.
  EXPECT_LE(attempts, 8);
  // The last attempt may still be running, so its failure need not be counted yet.
  EXPECT_GE(ui->FailedAttempts(), attempts - 1);
  // The second ends wherever it ends, maybe inside an attempt whose files have not all failed yet,
  // so the lines are held to the requests made rather than to whole attempts.
  EXPECT_LE(log.count("link "), requestCount()) << "each failure is logged once per attempt";
}

TEST(RetryBackoffTest, DelaysDoubleUpToTheCapAndASuccessStartsOver) {
  using std::chrono::seconds;
  // The time is passed in, so delays of up to 32 s are checked without sleeping.
  RetryBackoff backoff;
  const auto t0 = RetryBackoff::Clock::time_point{} + seconds(100);
  EXPECT_EQ(backoff.Wait(t0), seconds(0));
  // Each failure doubles the wait: 1, 2, 4, 8, 16, 32, and from then on it stays at 32. The wait
  // shrinks as time passes, so it is zero exactly s seconds after the failure.
  for (int s : {1, 2, 4, 8, 16, 32, 32, 32}) {
    backoff.Failed(t0);
    EXPECT_EQ(backoff.Wait(t0), seconds(s));
    EXPECT_EQ(backoff.Wait(t0 + seconds(s)), seconds(0));
  }
  // Failures go on being counted after the delay has reached its cap.
  EXPECT_EQ(backoff.Failures(), 8);
  backoff.Succeeded();
  backoff.Failed(t0);
  EXPECT_EQ(backoff.Wait(t0), seconds(1));
}

}  // namespace

namespace {

// Down and up are both queued before a single frame, so that frame has to notice a key that is
// already released again.
void PressKey(test::TestHost& host, engine::KeyCode key) {
  engine::Input::PushKey(key, true);
  engine::Input::PushKey(key, false);
  host.step();
}

// Three presses in turn: one taken by the name field, one with the main screen closed, and one
// that gets through. IsQuitAsked must stay false until the third, as it would otherwise prove
// nothing there.
TEST_F(UIMainTest, EscapeAsksToLeaveTheGameFromTheMainScreenOnlyOnceNoEditUsesIt) {
  ui->_nameInput->ActivateInputField();
  PressKey(host, engine::KeyCode::Escape);
  EXPECT_FALSE(ui->_nameInput->isFocused());
  EXPECT_FALSE(ui->IsQuitAsked()) << "the press ended the edit and went no further";

  WindowMgr::Instance().CloseWindow<UIMain>();
  PressKey(host, engine::KeyCode::Escape);
  EXPECT_FALSE(ui->IsQuitAsked()) << "the main screen is closed";

  WindowMgr::Instance().OpenWindow<UIMain>();
  host.stepSeconds(0.5);  // its fade-in: no presses until it is done
  PressKey(host, engine::KeyCode::Escape);
  EXPECT_TRUE(ui->IsQuitAsked());
  EXPECT_FALSE(host.engine().quitRequested()) << "a pad's B next to A must not end the game at once";
  // Asking and leaving are separate steps: the engine is told to quit only after this button
  // confirms.
  ui->_quitBtn->Press();
  host.step();
  EXPECT_TRUE(host.engine().quitRequested());
}

}  // namespace
