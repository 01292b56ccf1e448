#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/Send.h"

namespace test {

/// A bus listener for tests: counts what it hears, writes its name to a shared journal (so that
/// several probes show the order of a dispatch) and runs an optional action inside the call.
/// Declare probes after the TestHost so that they go before the bus does.
class BusProbe {
 public:
  explicit BusProbe(std::string probeName = "probe", std::vector<std::string>* sharedJournal = nullptr)
      : name(std::move(probeName)), journal(sharedJournal) {}
  BusProbe(const BusProbe&) = delete;
  BusProbe& operator=(const BusProbe&) = delete;

  /// A fresh callback object for this probe's handler; equal to every other one made here.
  [[nodiscard]] BroadcastCallBack callback() { return BroadcastCallBack(this, &BusProbe::Hear); }
  void listen(SendType kind) { Send::RegisterMsg(kind, callback()); }
  void stop(SendType kind) { Send::UnregisterMsg(kind, callback()); }

  void Hear(const MsgArgs& objs) {
    ++heard;
    lastArgs = &objs;
    if (journal) journal->push_back(name);
    if (onHear) onHear(objs);
  }

  std::string name;
  std::vector<std::string>* journal;
  std::function<void(const MsgArgs&)> onHear;
  int heard = 0;
  const MsgArgs* lastArgs = nullptr;  // only valid inside or right after the send
};

}  // namespace test
