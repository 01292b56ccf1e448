#pragma once
#include "game/shell/BaseSend.h"
#include "game/shell/SendType.h"

/// The game's message bus.
class Send : public BaseSend<SendType, Send> {
 public:
  static void RegisterMsg(SendType _type, const BroadcastCallBack& _callback);
  static void UnregisterMsg(SendType _type, const BroadcastCallBack& _callback);
  /// Also records the message in the events file (kind "bus").
  static void SendMsg(SendType _type, const MsgArgs& _objs);
};
