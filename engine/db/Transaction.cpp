/*
 * Ties a database transaction to an object's lifetime; active_ records whether a rollback is still
 * owed, so repeated calls do nothing.
 */
#include "engine/db/Transaction.h"

#include "engine/db/Database.h"

namespace engine {

Transaction::Transaction(Database& db) : db_(db), active_(db.begin()) {}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
  if (!active_ || !db_.commit()) return false;
  active_ = false;
  return true;
}

void Transaction::rollback() noexcept {
  if (!active_) return;
  db_.rollback();
  active_ = false;
}

}  // namespace engine
