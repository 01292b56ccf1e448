/*
 * Turns hand-edited JSON text into simulation settings. Parse starts from the struct's defaults,
 * lets the helpers overwrite just the fields whose keys are present, and checks the plain counts
 * and lengths together at the end. The helpers report a bad value by throwing, and Parse's single
 * catch turns that, like a syntax error, into an error text and untouched defaults.
 * LoadFromResources runs the packaged text through Parse and logs what it reports.
 */
#include "sdk/mediation/SimulationSettings.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace sdk::mediation {

namespace {

using nlohmann::json;

// The text is edited by hand: a number out of a field's range is an error like a wrong type
// (nlohmann's own conversion casts it unchecked, which is undefined for floats past the range).
int ToInt(const json& value, std::string_view key) {
  // The stored type decides, not the value: 30.0 is refused because nlohmann keeps it as a
  // floating-point number.
  if (!value.is_number_integer() || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    throw std::invalid_argument(std::string(key) + " must be a whole number");
  }
  return value.get<int>();
}

float ToFloat(const json& value, std::string_view key) {
  // The range is checked as a double, before the narrowing cast: 1e39 fits a double but not a
  // float. Whole numbers pass too, so 5 reads as 5.0.
  if (!value.is_number() || std::abs(value.get<double>()) > std::numeric_limits<float>::max()) {
    throw std::invalid_argument(std::string(key) + " must be a number");
  }
  return static_cast<float>(value.get<double>());
}

void Read(const json& root, const char* key, int& field) {
  if (root.contains(key)) field = ToInt(root.at(key), key);
}

void Read(const json& root, const char* key, float& field) {
  if (root.contains(key)) field = ToFloat(root.at(key), key);
}

void Read(const json& root, const char* key, bool& field) {
  // get<bool> throws for anything but true or false, so 1 or "true" is an error.
  if (root.contains(key)) field = root.at(key).get<bool>();
}

void ReadRange(const json& root, const char* key, FrameRange& range) {
  if (!root.contains(key)) return;
  const json& value = root.at(key);
  // A single number gives a fixed range: 90 becomes {90, 90}.
  if (value.is_number_integer()) {
    range.min = range.max = ToInt(value, key);
    if (range.min < 0) throw std::invalid_argument(std::string(key) + " must not be negative");
    return;
  }
  if (!value.is_array() || value.size() != 2) {
    throw std::invalid_argument(std::string(key) + " must be [min, max] frames with 0 <= min <= max");
  }
  const FrameRange read{ToInt(value[0], key), ToInt(value[1], key)};
  if (read.min > read.max || read.min < 0) {
    throw std::invalid_argument(std::string(key) + " must be [min, max] frames with 0 <= min <= max");
  }
  // Assigned only after both ends passed, so [180, 60] throws and leaves the range as it was.
  range = read;
}

void ReadRate(const json& root, const char* key, float& rate) {
  Read(root, key, rate);
  // Runs after the field is written, so 1.5 is already stored when this throws; Parse then drops
  // the whole object.
  if (rate < 0.0f || rate > 1.0f) throw std::invalid_argument(std::string(key) + " must be between 0 and 1");
}

}  // namespace

SimulationSettings SimulationSettings::Parse(std::string_view text, std::string* error) {
  SimulationSettings settings;
  try {
    const json root = json::parse(text);
    // Needed because contains() is false for every key of a non-object: without it, [1] would pass
    // as a valid text that sets nothing.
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
      // A given list replaces the built-in placement instead of adding to it, and an empty list
      // leaves none. Each entry must have a name; a missing reward becomes empty text and a
      // missing amount 0.
      settings.placements.clear();
      for (const json& p : root.at("placements")) {
        const int amount = p.contains("amount") ? ToInt(p.at("amount"), "amount") : 0;
        settings.placements.push_back({p.at("name").get<std::string>(), p.value("reward", std::string()), amount});
      }
    }
    if (settings.initFrames < 0 || settings.openFrames < 0 || settings.rewardedRetryFrames < 1 ||
        settings.interstitialSeconds < 0.0f || settings.rewardedSeconds < 0.0f) {
      throw std::invalid_argument("frame counts and lengths must not be negative");
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    // A fresh object, since settings may be half filled: a bad bannerFillRate throws after
    // initFrames was already taken over.
    return SimulationSettings{};
  }
  return settings;
}

SimulationSettings SimulationSettings::LoadFromResources() {
  const auto asset = engine::Resources::LoadText(kResourceName);
  if (!asset) return SimulationSettings{};
  std::string error;
  SimulationSettings settings = Parse(asset->text, &error);
  // Parse leaves the error text alone on success, so empty means the text was accepted.
  if (!error.empty()) {
    engine::Log::Error(std::string(kResourceName) + ": " + error + "; the mediation stand-in uses its defaults");
  }
  return settings;
}

}  // namespace sdk::mediation
