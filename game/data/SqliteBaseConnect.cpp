/*
 * Opens the versioned song store and records its address. The address is built from the path that
 * OpenStoredDatabase reports, so it has to come after that call.
 */
#include "game/data/SqliteBaseConnect.h"

#include "engine/core/Log.h"
#include "engine/db/StoredDatabase.h"
#include "engine/platform/Application.h"

void SqliteBaseConnect::Open() {
  using engine::Application;
  const engine::StoredDatabaseOpen opened =
      engine::OpenStoredDatabase(db_connection, Application::persistentDataPath(), std::string(database_name),
                                 Application::streamingAssetsPath());
  if (opened.copiedBytes) engine::Log::Info("loadDB.bytes " + std::to_string(*opened.copiedBytes));
  db_connection_string = "URI=file:" + opened.path;
  engine::Log::Info("URI " + db_connection_string);
}
