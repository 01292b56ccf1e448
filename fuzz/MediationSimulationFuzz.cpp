// Feeds arbitrary text to the mediation stand-in's settings reader ("MediationSimulation", a
// file a tester edits by hand). Besides never crashing or throwing: a refused text gives the
// defaults and says why, and accepted settings are ones the stand-in can run on.
#include <string>

#include "sdk/mediation/SimulationSettings.h"
#include "support/FuzzCheck.h"

namespace {

bool Valid(const sdk::mediation::FrameRange& range) { return range.min >= 0 && range.min <= range.max; }
bool Rate(float rate) { return rate >= 0.0f && rate <= 1.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sdk::mediation::SimulationSettings;
  std::string error;
  const SimulationSettings s = SimulationSettings::Parse(fuzz::Text(data, size), &error);
  if (!error.empty()) {
    const SimulationSettings defaults;
    fuzz::Check(s.initFrames == defaults.initFrames && s.bannerFillRate == defaults.bannerFillRate &&
                    s.placements.size() == defaults.placements.size(),
                "a refused text gives the defaults");
    return 0;
  }
  fuzz::Check(s.initFrames >= 0 && s.openFrames >= 0 && s.rewardedRetryFrames >= 1, "frame counts are usable");
  fuzz::Check(Valid(s.interstitialLoadFrames) && Valid(s.rewardedLoadFrames) && Valid(s.bannerLoadFrames),
              "load latencies are ranges");
  fuzz::Check(Rate(s.interstitialFillRate) && Rate(s.interstitialShowFailRate) && Rate(s.rewardedFillRate) &&
                  Rate(s.rewardedShowFailRate) && Rate(s.bannerFillRate),
              "rates lie between 0 and 1");
  fuzz::Check(s.interstitialSeconds >= 0.0f && s.rewardedSeconds >= 0.0f, "ad lengths are not negative");
  return 0;
}
