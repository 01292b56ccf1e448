#include "game/data/RefDataMgr.h"

#include "engine/core/Log.h"

engine::Routine RefDataMgr::Init() {
  engine::Log::Info("RefDataMgr Init Start!!!");
  // FIXME: the four table loaders (units, language, song, room) run here, one after another,
  // once the resources folder can load text assets.
  while (pendings > 0) co_await engine::NextFrame{};
  engine::Log::Info("RefDataMgr Init End!!!");
}
