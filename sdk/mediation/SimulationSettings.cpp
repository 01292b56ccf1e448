#include "sdk/mediation/SimulationSettings.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace sdk::mediation {

namespace {

using nlohmann::json;

void ReadRange(const json& root, const char* key, FrameRange& range) {
  if (!root.contains(key)) return;
  const json& value = root.at(key);
  if (value.is_number_integer()) {
    range.min = range.max = value.get<int>();
    return;
  }
  const auto pair = value.get<std::vector<int>>();
  if (pair.size() != 2 || pair[0] > pair[1] || pair[0] < 0) {
    throw std::invalid_argument(std::string(key) + " must be [min, max] frames with 0 <= min <= max");
  }
  range = {pair[0], pair[1]};
}

template <class T>
void Read(const json& root, const char* key, T& field) {
  if (root.contains(key)) field = root.at(key).get<T>();
}

void ReadRate(const json& root, const char* key, float& rate) {
  Read(root, key, rate);
  if (rate < 0.0f || rate > 1.0f) throw std::invalid_argument(std::string(key) + " must be between 0 and 1");
}

}  // namespace

SimulationSettings SimulationSettings::Parse(std::string_view text, std::string* error) {
  SimulationSettings settings;
  try {
    const json root = json::parse(text);
    if (!root.is_object()) throw std::invalid_argument("the text is not a JSON object");
    Read(root, "initFrames", settings.initFrames);
    Read(root, "openFrames", settings.openFrames);
    ReadRange(root, "interstitialLoadFrames", settings.interstitialLoadFrames);
    ReadRate(root, "interstitialFillRate", settings.interstitialFillRate);
    ReadRate(root, "interstitialShowFailRate", settings.interstitialShowFailRate);
    Read(root, "interstitialSeconds", settings.interstitialSeconds);
    ReadRange(root, "rewardedLoadFrames", settings.rewardedLoadFrames);
    ReadRate(root, "rewardedFillRate", settings.rewardedFillRate);
    Read(root, "rewardedRetryFrames", settings.rewardedRetryFrames);
    ReadRate(root, "rewardedShowFailRate", settings.rewardedShowFailRate);
    Read(root, "rewardedSeconds", settings.rewardedSeconds);
    ReadRange(root, "bannerLoadFrames", settings.bannerLoadFrames);
    ReadRate(root, "bannerFillRate", settings.bannerFillRate);
    Read(root, "autoComplete", settings.autoComplete);
    if (root.contains("placements")) {
      settings.placements.clear();
      for (const json& p : root.at("placements")) {
        settings.placements.push_back(
            {p.at("name").get<std::string>(), p.value("reward", std::string()), p.value("amount", 0)});
      }
    }
    if (settings.initFrames < 0 || settings.openFrames < 0 || settings.rewardedRetryFrames < 1 ||
        settings.interstitialSeconds < 0.0f || settings.rewardedSeconds < 0.0f) {
      throw std::invalid_argument("frame counts and lengths must not be negative");
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return SimulationSettings{};
  }
  return settings;
}

SimulationSettings SimulationSettings::LoadFromResources() {
  const auto asset = engine::Resources::LoadText(kResourceName);
  if (!asset) return SimulationSettings{};
  std::string error;
  SimulationSettings settings = Parse(asset->text, &error);
  if (!error.empty()) {
    engine::Log::Error(std::string(kResourceName) + ": " + error + "; the mediation stand-in uses its defaults");
  }
  return settings;
}

}  // namespace sdk::mediation
