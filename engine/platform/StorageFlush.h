#pragma once

namespace engine {

/// Tells the host that a file in persistent storage reached its final form (an atomic write or a
/// download was committed). A host whose storage lives apart from the files the game sees (a
/// page's data folder on IndexedDB) copies it out then; on a disk it is already durable.
class StorageFlush {
 public:
  static void Written() noexcept;
};

}  // namespace engine
