#pragma once
// Ad-mediation stand-in settings for tests: every load fills after a fixed latency, nothing fails.
#include "sdk/mediation/Mediation.h"

namespace test {

inline sdk::mediation::SimulationSettings FixedAdSettings() {
  sdk::mediation::SimulationSettings s;
  s.initFrames = 0;
  s.openFrames = 1;
  s.interstitialLoadFrames = {10, 10};
  s.interstitialFillRate = 1.0f;
  s.rewardedLoadFrames = {10, 10};
  s.rewardedFillRate = 1.0f;
  s.bannerLoadFrames = {5, 5};
  s.bannerFillRate = 1.0f;
  s.interstitialSeconds = 2.0f;
  s.rewardedSeconds = 3.0f;
  return s;
}

}  // namespace test
