// Reachability: the names other code sends on, the desktop rule over a machine's interfaces, and
// the override hosts and tests use.
#include <gtest/gtest.h>

#include <vector>

#include "engine/net/Reachability.h"

namespace {

using engine::NetworkInterfaceInfo;
using engine::NetworkReachability;
using engine::Reachability;

TEST(Reachability, StatesHaveTheirGivenNames) {
  EXPECT_STREQ(engine::NetworkReachabilityName(NetworkReachability::NotReachable), "NotReachable");
  EXPECT_STREQ(engine::NetworkReachabilityName(NetworkReachability::ReachableViaCarrierDataNetwork),
               "ReachableViaCarrierDataNetwork");
  EXPECT_STREQ(engine::NetworkReachabilityName(NetworkReachability::ReachableViaLocalAreaNetwork),
               "ReachableViaLocalAreaNetwork");
}

TEST(Reachability, OnlyAnInterfaceOtherThanLoopbackThatIsUpAndConnectedCounts) {
  const NetworkInterfaceInfo loopback{"lo", true, true, true, true};
  const NetworkInterfaceInfo ethernet{"eth0", true, true, false, true};
  const NetworkInterfaceInfo down{"eth0", false, false, false, true};
  const NetworkInterfaceInfo cableOut{"eth0", true, false, false, true};
  const NetworkInterfaceInfo noAddress{"wlan0", true, true, false, false};
  struct Case {
    const char* name;
    std::vector<NetworkInterfaceInfo> interfaces;
    NetworkReachability expected;
  };
  const Case cases[] = {
      {"no interfaces", {}, NetworkReachability::NotReachable},
      {"loopback only", {loopback}, NetworkReachability::NotReachable},
      {"ethernet down", {loopback, down}, NetworkReachability::NotReachable},
      {"up without a link", {loopback, cableOut}, NetworkReachability::NotReachable},
      {"up without an address", {loopback, noAddress}, NetworkReachability::NotReachable},
      {"ethernet up", {loopback, ethernet}, NetworkReachability::ReachableViaLocalAreaNetwork},
      {"one of several", {down, noAddress, ethernet}, NetworkReachability::ReachableViaLocalAreaNetwork},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Reachability::FromInterfaces(c.interfaces), c.expected);
  }
}

TEST(Reachability, TheMachinesInterfacesIncludeLoopbackWithItsAddress) {
  // Every Linux machine has one, up and with 127.0.0.1: an empty list would mean the interfaces
  // were not read at all, a loopback without an address that the addresses were not matched up.
  const std::vector<NetworkInterfaceInfo> all = Reachability::Interfaces();
  bool loopbackSeen = false;
  for (const NetworkInterfaceInfo& i : all) {
    SCOPED_TRACE(i.name);
    EXPECT_FALSE(i.name.empty());
    if (!i.loopback) continue;
    loopbackSeen = true;
    EXPECT_TRUE(i.up && i.running && i.hasAddress);
  }
  EXPECT_TRUE(loopbackSeen);

  // A shorter list takes the first ones and stops.
  std::vector<NetworkInterfaceInfo> one(1);
  EXPECT_EQ(Reachability::Interfaces(one), 1u);
  EXPECT_EQ(one[0].name, all[0].name);
}

TEST(Reachability, AnOverrideWinsUntilCleared) {
  const NetworkReachability machine = Reachability::Probe();
  for (NetworkReachability forced :
       {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
        NetworkReachability::ReachableViaLocalAreaNetwork}) {
    SCOPED_TRACE(engine::NetworkReachabilityName(forced));
    Reachability::SetOverride(forced);
    EXPECT_EQ(Reachability::Current(), forced);
    EXPECT_EQ(Reachability::Override(), forced);
  }
  Reachability::ClearOverride();
  EXPECT_EQ(Reachability::Override(), std::nullopt);
  EXPECT_EQ(Reachability::Current(), machine);
}

}  // namespace
