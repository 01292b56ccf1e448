/*
 * Forward declarations that let a header name these database types without including their
 * definitions.
 */
#pragma once

namespace engine {
class Database;
class DatabaseError;
class Statement;
class Transaction;
struct StoredDatabaseOpen;
}  // namespace engine
