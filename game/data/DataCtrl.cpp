#include "game/data/DataCtrl.h"

#include <fmt/format.h>

#include <exception>
#include <optional>

#include "engine/core/Log.h"
#include "engine/db/DatabaseError.h"
#include "engine/db/Transaction.h"

void DataCtrl::awake() {
  SingletonComponent<DataCtrl>::awake();
  // A second DataCtrl has just destroyed itself and must leave the store to the first.
  if (gameObject().destroying()) return;
  connect.Open();
  Upgrade();
}

void DataCtrl::Upgrade() {
  int version = 0;
  try {
    version = OldVersion();
  } catch (const std::exception& e) {
    engine::Log::Error(fmt::format("DataCtrl: cannot read the version of the song store: {}", e.what()));
    return;
  }
  while (version < NewVersion) {
    const int next = version + 1;
    // Each step and the version it reaches are one transaction: a failure or a crash in the
    // middle leaves the previous version with its rows, and the step runs again next start.
    try {
      engine::Transaction step(connect.db_connection);
      if (!step.active()) throw engine::DatabaseError(connect.db_connection.lastError());
      songSqlite.HandleVersion(next);
      SetVersion(next);
      if (!step.commit()) throw engine::DatabaseError(connect.db_connection.lastError());
    } catch (const std::exception& e) {
      engine::Log::Error(
          fmt::format("DataCtrl: the song store could not be brought to version {} ({}); it stays at version "
                      "{} until the next "
                      "start",
                      next, e.what(), version));
      return;
    }
    version = next;
  }
}

int DataCtrl::OldVersion() {
  const std::optional<int> version = connect.db_connection.userVersion();
  if (!version) throw engine::DatabaseError("DataCtrl.OldVersion: " + connect.db_connection.lastError());
  engine::Log::Info("version " + std::to_string(*version));
  return *version;
}

void DataCtrl::SetVersion(int value) {
  if (!connect.db_connection.setUserVersion(value)) {
    throw engine::DatabaseError("DataCtrl.SetVersion: " + connect.db_connection.lastError());
  }
}

engine::Statement DataCtrl::GetDBCommand(std::string_view sql) { return connect.db_connection.prepare(sql); }

void DataCtrl::onDestroy() { connect.Close(); }
