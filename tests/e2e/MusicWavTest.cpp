// The music of a match rendered into a WAV through the real scene: the main screen fetches the
// packaged song (file addresses of the generated content), play starts layer 0, level-ups add
// layers 1 to 3, a loss pauses, a revive resumes. The layers of a song add up to its full mix,
// so once all four play, the WAV must match the full mix at layer 0's position: a layer that
// joined even a few samples off would not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFileOutput.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Button.h"
#include "game/data/SongCtrl.h"
#include "game/data/SoundSourceProxy.h"
#include "game/screens/UIMain.h"
#include "game/shell/MainScene.h"
#include "game/shell/Send.h"
#include "support/TestHost.h"

namespace {

std::vector<float> ReadWav(const std::string& path, int& channels, int& rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> out;
  if (bytes.size() < 44) return out;
  auto u16 = [&](size_t at) { return static_cast<int>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
  channels = u16(22);
  rate = u16(24) | (u16(26) << 16);
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
    auto s = static_cast<int16_t>(u16(i));
    out.push_back(static_cast<float>(s) / 32768.0f);
  }
  return out;
}

double Rms(const std::vector<float>& pcm, double from, double to) {
  size_t a = static_cast<size_t>(from * 44100) * 2, b = static_cast<size_t>(to * 44100) * 2;
  double sum = 0;
  for (size_t i = a; i < b && i < pcm.size(); ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
  return std::sqrt(sum / static_cast<double>(b - a));
}

TEST(MusicWav, LayersJoinInStepPauseAndResumeInTheRenderedOutput) {
  test::TempDir dir;
  engine::Preferences::Open(dir.str());
  engine::Application::setPersistentDataPath(dir.str());
  const std::string wav = dir.str() + "/music.wav";
  double playAt = 0, allLayersAt = 0, pauseAt = 0, resumeAt = 0, endAt = 0;
  int64_t layer0AtCheck = 0;
  {
    test::TestHost host;
    engine::AudioMixer mixer(host.engine(), std::make_unique<engine::WavFileOutput>(wav));
    BuildMainScene(host.scene());
    host.step(3);
    UIMain* ui = UIMain::Instance();
    ui->_playBtn->Press();  // fetches the song through its file:// addresses, then loads it
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ui->hasOpen && std::chrono::steady_clock::now() < deadline) {
      host.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(ui->hasOpen) << "the song did not load";
    SongCtrl* songs = SongCtrl::Instance();
    auto now = [] { return static_cast<double>(engine::Time::unscaledTime()); };

    // The music alone: with the match world handed back to the pool, no shark levels up (or
    // is eaten) on its own and the layers join, pause and resume only when this test says.
    Send::SendMsg(SendType::ResetResource, EmptyArgs());
    playAt = now();
    Send::SendMsg(SendType::Play, EmptyArgs());
    host.stepSeconds(3);
    for (int level = 3; level <= 5; ++level) {
      songs->OnPlayerLevelUp(level);
      host.stepSeconds(2.5);
    }
    allLayersAt = now() - 2.5;
    ASSERT_EQ(songs->_SoundProxys.size(), 4u);
    layer0AtCheck = songs->_SoundProxys[0]->audioSource->timeSamples();
    pauseAt = now();
    Send::SendMsg(SendType::Lose, EmptyArgs());
    host.stepSeconds(2);
    resumeAt = now();
    Send::SendMsg(SendType::Continue, EmptyArgs());
    Send::SendMsg(SendType::Play, EmptyArgs());
    host.stepSeconds(2);
    endAt = now();
  }  // the mixer goes: the WAV header is finished
  engine::Preferences::Close();

  int channels = 0, rate = 0;
  std::vector<float> pcm = ReadWav(wav, channels, rate);
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(rate, 44100);
  EXPECT_NEAR(static_cast<double>(pcm.size()) / 2 / 44100, endAt, 0.05);  // rendered on the game clock

  EXPECT_LT(Rms(pcm, 0.0, playAt - 0.05), 1e-4) << "silence on the main screen";
  double oneLayer = Rms(pcm, playAt + 0.5, playAt + 2.5);
  double fourLayers = Rms(pcm, allLayersAt + 0.2, pauseAt - 0.1);
  EXPECT_GT(oneLayer, 0.01);
  EXPECT_GT(fourLayers, oneLayer * 1.3) << "the joined layers are heard";
  EXPECT_LT(Rms(pcm, pauseAt + 0.1, resumeAt - 0.05), 1e-4) << "paused after the loss";
  EXPECT_GT(Rms(pcm, resumeAt + 0.1, endAt - 0.1), oneLayer) << "resumed with every layer";

  // With all four layers on, the output is the full mix at layer 0's position.
  std::string error;
  auto full = engine::AudioClip::LoadFile(SongCtrl::GeneratedSongsFolder() + "/Reef.mp3", error);
  ASSERT_NE(full, nullptr) << error;
  auto data = [&full](size_t i) { return full->sample(i); };
  const double checkEnd = pauseAt - 0.2;
  // The output's clock and the song's positions are matched to within a sample's rounding: find
  // the best of a few lags; each layer's own encoding leaves about 10 % of difference there.
  size_t n = 44100;  // one second before the check point
  int64_t wavEnd = static_cast<int64_t>(checkEnd * 44100);
  int64_t songEnd = layer0AtCheck - static_cast<int64_t>(std::llround((pauseAt - checkEnd) * 44100));
  double best = 1e9;
  int bestLag = 0;
  for (int lag = -4; lag <= 4; ++lag) {
    double diff = 0, ref = 0;
    for (size_t i = 0; i < n; ++i) {
      for (int c = 0; c < 2; ++c) {
        int64_t at = wavEnd - static_cast<int64_t>(n) + static_cast<int64_t>(i);
        int64_t song = (songEnd + lag - static_cast<int64_t>(n) + static_cast<int64_t>(i)) % full->samples();
        double w = pcm[static_cast<size_t>(at * 2 + c)];
        double m = data(static_cast<size_t>(song * 2 + c));
        diff += (w - m) * (w - m);
        ref += m * m;
      }
    }
    double err = std::sqrt(diff / ref);
    if (err < best) {
      best = err;
      bestLag = lag;
    }
  }
  EXPECT_LT(best, 0.15) << "the sum of the layers differs from the full mix: a layer is out of step";
  EXPECT_LE(std::abs(bestLag), 1);

  if (const char* keep = std::getenv("SHARK_KEEP_WAV")) {
    std::ifstream src(wav, std::ios::binary);
    std::ofstream(keep, std::ios::binary) << src.rdbuf();
  }
  engine::Application::setPersistentDataPath("");
}

}  // namespace
