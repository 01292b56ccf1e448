#include "game/data/RefDataMgr.h"

#include "engine/core/Log.h"
#include "game/data/RefLanguage.h"
#include "game/data/RefRoom.h"
#include "game/data/RefSong.h"
#include "game/data/RefUnits.h"
#include "game/shell/CoDelegator.h"

engine::Routine RefDataMgr::Init() {
  engine::Log::Info("RefDataMgr Init Start!!!");
  engine::Routine loaders[] = {
      Co_LoadGeneric<int, RefUnits>(RefUnits::cacheMap),
      Co_LoadGeneric<std::string, RefLanguage>(RefLanguage::cacheMap),
      Co_LoadGeneric<int, RefSong>(RefSong::cacheMap),
      Co_LoadGeneric<int, RefRoom>(RefRoom::cacheMap),
  };
  for (engine::Routine& loader : loaders) {
    // A loader reads its asset synchronously, so it usually ends inside the call that starts it
    // and costs no frame. Otherwise it waits for the other loads of the manager; once none is
    // pending its work is done, and waiting for it to be resumed and end would only add a frame
    // to the opening.
    engine::TaskHandle handle = CoDelegator::Coroutine(std::move(loader), "Co_LoadGeneric");
    if (handle.done()) continue;
    // A named awaiter: as a temporary in this loop, GCC 12 destroyed the captured handle twice.
    engine::WaitUntil loaded{[handle] { return handle.done() || pendings == 0; }};
    co_await loaded;
  }
  engine::Log::Info("RefDataMgr Init End!!!");
}
