#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Snapshot.h"

namespace sdk::mediation {

/// The SDK's error record.
struct ErrorInfo {
  std::string description;
  int32_t code = 0;
};

/// Error codes the stand-in reports. 509 is the code the real service uses for a show without a
/// ready ad; the others are the stand-in's own.
inline constexpr int32_t kErrorNoAdsToShow = 509;
inline constexpr int32_t kErrorNoFill = 606;
inline constexpr int32_t kErrorNotInitialized = 508;
inline constexpr int32_t kErrorShowFailed = 520;
inline constexpr int32_t kErrorAdAlreadyShowing = 526;
inline constexpr int32_t kErrorNoConnection = 620;  // a load asked for while the device is offline

/// A rewarded placement's information.
struct Placement {
  std::string placementName;
  std::string rewardName;
  int32_t rewardAmount = 0;
};

/// Banner sizes the SDK offers; the kit asks for the smart (adaptive) one.
enum class BannerSize : int32_t { Banner = 0, Large = 1, Rectangle = 2, Smart = 3 };

/// A notification list of the SDK: handlers are added and removed by id, called in the order
/// they were added. Walks a snapshot, so a handler may subscribe or unsubscribe while it runs.
template <class... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;

  int Add(Handler handler) {
    const int id = nextId_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }
  void Remove(int id) {
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
  }
  void Clear() { handlers_.clear(); }
  [[nodiscard]] size_t count() const noexcept { return handlers_.size(); }

  void Raise(const Args&... args) const {
    engine::ForEachInSnapshot(handlers_, [&](const auto& entry) { entry.second(args...); });
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int nextId_ = 1;
};

}  // namespace sdk::mediation
