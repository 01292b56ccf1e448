#pragma once
#include "engine/tasks/Routine.h"
#include "game/shell/Singleton.h"

/// The reference tables, loaded during the opening sequence.
class RefDataMgr : public Singleton<RefDataMgr> {
 public:
  /// Does nothing; the root calls it before Init.
  void InitBasic() {}
  /// Loads the tables one after another; the root runs it as a frame task and waits for it.
  engine::Routine Init();

  /// Table loads started and not yet finished.
  static inline int pendings = 0;
};
