#pragma once
#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/Snapshot.h"
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/Singleton.h"

/// The generic publish/subscribe bus: callbacks per message kind, called synchronously in
/// registration order. Dispatch walks a snapshot of the kind's list, so registering or
/// unregistering during a send affects only later sends; nested sends complete before the
/// outer one goes on; a throwing callback ends the dispatch and the error reaches the sender.
template <class TKey, class T>
class BaseSend : public Singleton<T> {
 public:
  void BaseRegisterMsg(TKey _type, const BroadcastCallBack& _callback) {
    auto [entry, made] = broadcastTable.try_emplace(_type);  // an entry, once made, stays
    std::vector<BroadcastCallBack>& list = entry->second;
    // Room made with the entry, so that an object woken in play registers without growing the list.
    if (made) list.reserve(kListenerRoom);
    if (std::find(list.begin(), list.end(), _callback) == list.end()) list.push_back(_callback);
  }

  void BaseUnregisterMsg(TKey _type, const BroadcastCallBack& _callback) {
    auto entry = broadcastTable.find(_type);
    if (entry == broadcastTable.end()) return;
    auto& list = entry->second;
    auto it = std::find(list.begin(), list.end(), _callback);
    if (it != list.end()) list.erase(it);
  }

  void BaseSendMsg(TKey _type, const MsgArgs& _objs) {
    auto entry = broadcastTable.find(_type);
    if (entry == broadcastTable.end()) return;
    engine::ForEachInSnapshot(entry->second, [&](const BroadcastCallBack& callback) { callback(_objs); });
  }

  static constexpr size_t kListenerRoom = 64;
  std::map<TKey, std::vector<BroadcastCallBack>> broadcastTable;
};
