// A voice advanced without mixing (a headless run that throws its sound away), and one over a
// clip kept by its length alone, must end up exactly where the mixed one does: same position,
// state, fades and tail, through wraps, ends, silent gains and transport changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Voice.h"
#include "tests/engine/audio/AudioRig.h"

namespace {

using engine::detail::PlayState;
using engine::detail::Voice;

void ExpectSame(const Voice& mixed, const Voice& advanced, int step) {
  EXPECT_EQ(mixed.state, advanced.state) << "step " << step;
  EXPECT_EQ(mixed.position, advanced.position) << "step " << step;
  EXPECT_EQ(mixed.rampIn, advanced.rampIn) << "step " << step;
  EXPECT_EQ(mixed.tailLeft, advanced.tailLeft) << "step " << step;
  EXPECT_EQ(mixed.tailPosition, advanced.tailPosition) << "step " << step;
}

struct Case {
  const char* name;
  bool loop;
  int32_t fade;
  float gain;
};

class VoiceAdvanceTest : public testing::TestWithParam<Case> {};

TEST_P(VoiceAdvanceTest, AdvancingWithoutMixingReachesTheMixedState) {
  const Case c = GetParam();
  Voice mixed;
  mixed.clip = test::RampClip(1000);
  mixed.loop = c.loop;
  mixed.fade = c.fade;
  mixed.gain = c.gain;
  engine::detail::SetTransport(mixed, PlayState::Playing, 0);
  Voice advanced = mixed;
  Voice timed = mixed;
  timed.clip = std::make_shared<const engine::AudioClip>("timed", mixed.clip->samples());
  std::mt19937 rng(7);
  std::vector<float> out(2 * 2048), silent(2 * 2048);
  for (int step = 0; step < 200; ++step) {
    // Now and then a pause, a resume or a jump, as the game's layers make them.
    if (step % 17 == 5) {
      const PlayState next = mixed.state == PlayState::Playing ? PlayState::Paused : PlayState::Playing;
      const auto to = static_cast<int64_t>(rng() % 1200);
      for (Voice* v : {&mixed, &advanced, &timed}) engine::detail::SetTransport(*v, next, to);
    }
    const auto frames = static_cast<int64_t>(1 + rng() % 1500);
    engine::detail::MixVoice(mixed, out.data(), frames);
    engine::detail::MixVoice(advanced, nullptr, frames);
    engine::detail::MixVoice(timed, silent.data(), frames);
    ExpectSame(mixed, advanced, step);
    ExpectSame(mixed, timed, step);
    ASSERT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return s == 0; })) << "step " << step;
    if (mixed.state == PlayState::Stopped) {
      for (Voice* v : {&mixed, &advanced, &timed}) engine::detail::SetTransport(*v, PlayState::Playing, step);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Voices, VoiceAdvanceTest,
                         testing::Values(Case{"Looping", true, 0, 1}, Case{"Once", false, 0, 1},
                                         Case{"LoopingWithFades", true, 300, 0.8f},
                                         Case{"OnceWithFades", false, 300, 0.8f},
                                         Case{"SilentWithFades", true, 300, 0}),
                         [](const testing::TestParamInfo<Case>& p) { return p.param.name; });

}  // namespace
