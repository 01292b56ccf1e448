#include "engine/db/DbConnection.h"

#include <sqlite3.h>

namespace engine::detail {

DbConnection::~DbConnection() { close(); }

void DbConnection::close() noexcept {
  if (!handle) return;
  // close_v2 rather than close: a statement somebody still holds turns the connection into a
  // zombie that SQLite frees with the last finalize, instead of the close failing with BUSY.
  sqlite3_close_v2(handle);
  handle = nullptr;
}

void DbConnection::captureError(int code) {
  const char* message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
  setError(message ? message : sqlite3_errstr(code), code);
}

void DbConnection::setError(std::string text, int code) {
  lastError = std::move(text);
  lastErrorCode = code & 0xff;
}

}  // namespace engine::detail
