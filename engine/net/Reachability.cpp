#include "engine/net/Reachability.h"

#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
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
  // Asking the system is two netlink round trips. Analytics asks with every event, so one answer
  // serves for a second.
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
#else
  // On the stack, names within the strings' own room: a probe in play allocates nothing.
  std::array<NetworkInterfaceInfo, kMaxInterfaces> interfaces;
  const size_t count = Interfaces(interfaces);
  return FromInterfaces(std::span<const NetworkInterfaceInfo>(interfaces.data(), count));
#endif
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
  std::vector<NetworkInterfaceInfo> interfaces(kMaxInterfaces);
  interfaces.resize(Interfaces(interfaces));
  return interfaces;
}

#ifdef __EMSCRIPTEN__
size_t Reachability::Interfaces(std::span<NetworkInterfaceInfo>) { return 0; }
#else
namespace {

// Asks the kernel for one table (links or addresses) and hands each of its messages to `each`.
// The answer is read into a buffer on the stack: the system's interface listing allocates a
// list and its buffers on the heap, a dozen allocations a probe.
template <class Each>
bool NetlinkDump(int socket, uint16_t type, uint32_t sequence, Each&& each) {
  struct {
    nlmsghdr header;
    rtgenmsg body;
  } request{};
  request.header.nlmsg_len = sizeof(request);
  request.header.nlmsg_type = type;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = sequence;
  request.body.rtgen_family = AF_UNSPEC;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(socket, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) < 0) {
    return false;
  }
  alignas(nlmsghdr) char buffer[16384];
  for (;;) {
    ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
    if (got <= 0) return false;
    auto left = static_cast<unsigned>(got);
    for (auto* m = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(m, left); m = NLMSG_NEXT(m, left)) {
      if (m->nlmsg_seq != sequence) continue;
      if (m->nlmsg_type == NLMSG_DONE) return true;
      if (m->nlmsg_type == NLMSG_ERROR) return false;
      each(*m);
    }
  }
}

}  // namespace

size_t Reachability::Interfaces(std::span<NetworkInterfaceInfo> out) {
  const int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (socket < 0) return 0;  // cannot tell: report nothing reachable
  // The kernel's interface numbers, beside `out`, so that addresses find their interface.
  std::array<int, kMaxInterfaces> indices{};
  size_t count = 0;
  const bool linksRead = NetlinkDump(socket, RTM_GETLINK, 1, [&](const nlmsghdr& m) {
    if (m.nlmsg_type != RTM_NEWLINK || count == out.size() || count == indices.size()) return;
    const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(&m));
    NetworkInterfaceInfo& info = out[count];
    info.name.clear();
    unsigned left = IFLA_PAYLOAD(&m);
    for (const rtattr* a = IFLA_RTA(link); RTA_OK(a, left); a = RTA_NEXT(a, left)) {
      if (a->rta_type == IFLA_IFNAME) info.name = static_cast<const char*>(RTA_DATA(a));
    }
    info.up = (link->ifi_flags & IFF_UP) != 0;
    info.running = (link->ifi_flags & IFF_RUNNING) != 0;
    info.loopback = (link->ifi_flags & IFF_LOOPBACK) != 0;
    info.hasAddress = false;
    indices[count++] = link->ifi_index;
  });
  const bool addressesRead = linksRead && NetlinkDump(socket, RTM_GETADDR, 2, [&](const nlmsghdr& m) {
    if (m.nlmsg_type != RTM_NEWADDR) return;
    const auto* address = static_cast<const ifaddrmsg*>(NLMSG_DATA(&m));
    if (address->ifa_family != AF_INET && address->ifa_family != AF_INET6) return;
    for (size_t i = 0; i < count; ++i) {
      if (indices[i] == static_cast<int>(address->ifa_index)) out[i].hasAddress = true;
    }
  });
  ::close(socket);
  return addressesRead ? count : 0;
}
#endif

}  // namespace engine
