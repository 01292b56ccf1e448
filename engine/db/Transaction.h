#pragma once
#include "engine/db/Fwd.h"

namespace engine {

/// A write transaction for the length of a scope: begun by the constructor, rolled back by the
/// destructor unless commit() succeeded, so an error or exception on the way leaves the database
/// as it was.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  /// False when BEGIN failed (the database's lastError() says why) or after commit/rollback.
  [[nodiscard]] bool active() const noexcept { return active_; }
  /// False when the transaction was not active or COMMIT failed; after a failed COMMIT it stays
  /// active and the destructor rolls it back.
  [[nodiscard]] bool commit();
  void rollback() noexcept;

 private:
  Database& db_;
  bool active_ = false;
};

}  // namespace engine
