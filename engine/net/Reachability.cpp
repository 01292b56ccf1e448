#include "engine/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

namespace {

// -1: no override; otherwise the forced state's value.
std::atomic<int> overrideState{-1};

}  // namespace

const char* NetworkReachabilityName(NetworkReachability state) noexcept {
  switch (state) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

NetworkReachability Reachability::Current() {
  if (auto forced = Override()) return *forced;
  // Asking the system lists every interface address: a netlink round trip and a few dozen small
  // allocations. Analytics asks with every event, so one answer serves for a second.
  using Clock = std::chrono::steady_clock;
  static std::mutex mutex;
  static Clock::time_point probedAt;
  static std::optional<NetworkReachability> probed;
  std::lock_guard lock(mutex);
  const Clock::time_point now = Clock::now();
  if (!probed || now - probedAt >= std::chrono::seconds(1)) {
    probed = Probe();
    probedAt = now;
  }
  return *probed;
}

void Reachability::SetOverride(NetworkReachability state) noexcept {
  overrideState = static_cast<int>(state);
}

void Reachability::ClearOverride() noexcept { overrideState = -1; }

std::optional<NetworkReachability> Reachability::Override() noexcept {
  int forced = overrideState.load();
  if (forced < 0) return std::nullopt;
  return static_cast<NetworkReachability>(forced);
}

#ifdef __EMSCRIPTEN__
// A page sees no network interfaces; the browser says whether it is online.
EM_JS(int, BrowserOnline, (), { return navigator.onLine ? 1 : 0; });
#endif

NetworkReachability Reachability::Probe() {
#ifdef __EMSCRIPTEN__
  return BrowserOnline() ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
#endif
  std::vector<NetworkInterfaceInfo> interfaces = Interfaces();
  return FromInterfaces(interfaces);
}

NetworkReachability Reachability::FromInterfaces(std::span<const NetworkInterfaceInfo> interfaces) noexcept {
  // "Up" alone is not enough: an interface stays up with its cable pulled or its radio off, and
  // then it reaches nothing. Without an address it cannot send either.
  bool reachable = std::any_of(interfaces.begin(), interfaces.end(), [](const NetworkInterfaceInfo& i) {
    return i.up && i.running && !i.loopback && i.hasAddress;
  });
  return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

std::vector<NetworkInterfaceInfo> Reachability::Interfaces() {
  std::vector<NetworkInterfaceInfo> interfaces;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return interfaces;  // cannot tell: report nothing reachable
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    NetworkInterfaceInfo info;
    info.name = a->ifa_name ? a->ifa_name : "";
    info.up = (a->ifa_flags & IFF_UP) != 0;
    info.running = (a->ifa_flags & IFF_RUNNING) != 0;
    info.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    info.hasAddress =
        a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
    interfaces.push_back(std::move(info));
  }
  ::freeifaddrs(list);
  return interfaces;
}

}  // namespace engine
