#pragma once
#include <memory>
#include <string>

#include "engine/assets/TextAsset.h"
#include "engine/tasks/Routine.h"
#include "game/data/D2TableMgr.h"
#include "game/shell/LocalAssetMgr.h"
#include "game/shell/Singleton.h"

/// The generic table loader of a reference-data manager: finds a record class's table asset,
/// parses it and counts the loads in progress.
template <class T>
class BaseRefDataMgr : public Singleton<T> {
 public:
  /// Table loads started and not yet finished, over all loaders of the manager.
  static inline int pendings = 0;

  /// Frame task: loads the table of record class TValue into `_table`, then waits until no
  /// load of the manager is pending. `_table` must outlive the task (the tables are static).
  ///
  /// A member rather than a static on purpose: clang 14 fails to emit a free or static template
  /// coroutine under -fsanitize=function ("Cannot represent a difference across sections"),
  /// which the sanitized and fuzzing builds turn on; member functions are not instrumented.
  template <class TKey, class TValue>
  engine::Routine Co_LoadGeneric(RefTable<TKey, TValue>& _table) {
    ++pendings;
    {
      // Counted down even when loading throws: a count left behind would hold the opening
      // sequence forever.
      struct Finish {
        bool done = false;
        ~Finish() {
          if (!done) --pendings;
        }
      } finish;
      const std::string name = D2TableMgr::TableName<TValue>();
      // Loading again (another engine in the same process) replaces the table instead of
      // reporting every row as a clash with itself.
      _table.clear();
      LocalAssetMgr::Instance().Load_RefData(name, [&](std::shared_ptr<const engine::TextAsset> asset) {
        const D2TableMgr::TableInfo tableInfo = D2TableMgr::LoadTable(asset.get(), 2, 3);
        if (D2TableMgr::LoadByTable(_table, tableInfo) && !finish.done) {
          finish.done = true;
          --pendings;
        }
      });
    }
    while (pendings > 0) co_await engine::NextFrame{};
  }

 protected:
  BaseRefDataMgr() = default;
};
