#pragma once
#include <string_view>

#include "engine/db/Statement.h"
#include "game/data/SongSqlite.h"
#include "game/data/SqliteBaseConnect.h"
#include "game/shell/SingletonComponent.h"

/// The versioned song store: opens "gamedata.db" when it is created, brings the schema up to
/// NewVersion one step at a time, and offers the song operations through songSqlite.
class DataCtrl : public SingletonComponent<DataCtrl> {
 public:
  /// The schema version this build writes.
  static constexpr int NewVersion = 1;

  SqliteBaseConnect connect;
  SongSqlite songSqlite{*this};

  /// The stored schema version (logged as "version N"); throws engine::DatabaseError when it
  /// cannot be read.
  int OldVersion();
  /// Stores the schema version; throws engine::DatabaseError on failure.
  void SetVersion(int value);
  /// A new statement on the open connection (invalid when `sql` does not prepare; the
  /// connection's lastError() says why).
  [[nodiscard]] engine::Statement GetDBCommand(std::string_view sql);

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void Upgrade();
};
