#include "game/shell/Send.h"

#include "engine/core/EventLog.h"

const MsgArgs& EmptyArgs() {
  static const MsgArgs empty;
  return empty;
}

void Send::RegisterMsg(SendType _type, const BroadcastCallBack& _callback) {
  Instance().BaseRegisterMsg(_type, _callback);
}

void Send::UnregisterMsg(SendType _type, const BroadcastCallBack& _callback) {
  Instance().BaseUnregisterMsg(_type, _callback);
}

void Send::SendMsg(SendType _type, const MsgArgs& _objs) {
  // Loading progress is sent every frame of a scene load; the file would drown in it.
  if (engine::EventLog::enabled() && _type != SendType::LoadingProgress) {
    engine::EventLog::Write("bus", {{"msg", SendTypeName(_type)}});
  }
  Instance().BaseSendMsg(_type, _objs);
}
