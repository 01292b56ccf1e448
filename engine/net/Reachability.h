#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// How the device reaches the network. The names are what analytics events and error texts show.
enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

/// "NotReachable", "ReachableViaCarrierDataNetwork" or "ReachableViaLocalAreaNetwork".
[[nodiscard]] const char* NetworkReachabilityName(NetworkReachability state) noexcept;

/// What the reachability check needs to know of one network interface.
struct NetworkInterfaceInfo {
  std::string name;
  bool up = false;       // configured up by the administrator
  bool running = false;  // the link is there (cable in, radio associated)
  bool loopback = false;
  bool hasAddress = false;  // an IPv4 or IPv6 address is assigned
};

/// The device's network reachability. A desktop has no carrier network: it is reachable via the
/// local area network when some interface other than loopback is up, running and has an address.
/// Tests and hosts may force a state; the override is process-wide and safe from any thread.
class Reachability {
 public:
  /// The override when one is set, the machine's interfaces otherwise (asked at most once a
  /// second; Probe asks every time).
  [[nodiscard]] static NetworkReachability Current();
  static void SetOverride(NetworkReachability state) noexcept;
  static void ClearOverride() noexcept;
  [[nodiscard]] static std::optional<NetworkReachability> Override() noexcept;

  /// What the machine's interfaces say, ignoring any override.
  [[nodiscard]] static NetworkReachability Probe();
  [[nodiscard]] static NetworkReachability FromInterfaces(
      std::span<const NetworkInterfaceInfo> interfaces) noexcept;
  /// One entry per network interface the system lists, up to kMaxInterfaces.
  [[nodiscard]] static std::vector<NetworkInterfaceInfo> Interfaces();
  /// The same into `out`, allocating nothing: how many entries were filled (0 when the system
  /// cannot be asked). Interfaces beyond `out`'s size are left out.
  static size_t Interfaces(std::span<NetworkInterfaceInfo> out);
  static constexpr size_t kMaxInterfaces = 64;
};

}  // namespace engine
