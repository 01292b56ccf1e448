#pragma once
#include "engine/tasks/Routine.h"
#include "game/data/BaseRefDataMgr.h"

/// The reference tables (units, language, song, room), loaded during the opening sequence into
/// the cacheMap of their record classes.
class RefDataMgr : public BaseRefDataMgr<RefDataMgr> {
 public:
  /// Does nothing; the root calls it before Init.
  void InitBasic() {}
  /// Loads the four tables one after another; the root runs it as a frame task and waits for it.
  engine::Routine Init();
};
