#include "game/world/sharks/AISettings.h"

#include <fmt/format.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/world/sharks/AICtrl.h"

namespace {

constexpr const char* kAssetPath = "AISettings";

}  // namespace

std::shared_ptr<const AISettings> AISettings::Load() {
  // The resources cache what they load, missing files included; what this makes of them is kept
  // with the asset it was made from, so a check is reported once for each asset.
  static std::shared_ptr<const AISettings> lastRead, lastChecked;
  std::shared_ptr<const AISettings> read = engine::Resources::LoadConfig<AISettings>(kAssetPath);
  if (lastChecked && read == lastRead) return lastChecked;
  lastRead = read;
  auto checked = std::make_shared<AISettings>(read ? *read : AISettings{});
  const int most = static_cast<int>(AICtrl::_name.size());
  if (checked->count < 0 || checked->count > most) {
    engine::Log::Error(fmt::format("{}: count {} is outside 0 to {} (one name each); {} AI sharks play", kAssetPath,
                                   checked->count, most, AISettings{}.count));
    checked->count = AISettings{}.count;
  }
  lastChecked = std::move(checked);
  return lastChecked;
}
