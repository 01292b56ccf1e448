#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/mediation/MediationTypes.h"

namespace sdk::mediation {

/// An inclusive range of frames; a draw picks one from the ad unit's random stream.
struct FrameRange {
  int min = 0;
  int max = 0;
};

/// How the local mediation stand-in behaves: fill, latency (frames of the game clock), failures
/// and ad lengths (seconds of unscaled time, since an ad pauses the game). Read from the text
/// resource "MediationSimulation" at initialisation; every key is optional.
struct SimulationSettings {
  int initFrames = 30;       // initialisation until loads can be served
  int openFrames = 2;        // a show call until the ad opens (or its show fails)
  FrameRange interstitialLoadFrames{60, 180};
  float interstitialFillRate = 0.9f;
  float interstitialShowFailRate = 0.0f;
  float interstitialSeconds = 5.0f;
  FrameRange rewardedLoadFrames{60, 240};
  float rewardedFillRate = 0.9f;
  int rewardedRetryFrames = 600;  // a rewarded load without fill tries again after this
  float rewardedShowFailRate = 0.0f;
  float rewardedSeconds = 15.0f;
  FrameRange bannerLoadFrames{30, 90};
  float bannerFillRate = 0.9f;
  /// An ad plays to its end by itself after its length; false holds it until Complete() or Close().
  bool autoComplete = true;
  /// The rewarded placements; the first is the default one.
  std::vector<Placement> placements{{"DefaultRewardedVideo", "Revive", 1}};

  static constexpr std::string_view kResourceName = "MediationSimulation";

  /// The settings a text gives, defaults for keys it leaves out. A text that is not a JSON object,
  /// or a key of the wrong type, yields the defaults and `error` names what was wrong.
  [[nodiscard]] static SimulationSettings Parse(std::string_view text, std::string* error = nullptr);
  /// The resource's settings; the defaults when it is missing, the defaults after one error line
  /// when it is malformed.
  [[nodiscard]] static SimulationSettings LoadFromResources();
};

}  // namespace sdk::mediation
