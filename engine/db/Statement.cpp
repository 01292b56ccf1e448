/*
 * Drives one prepared SQLite statement: values are bound by index or name, step() advances it, and
 * the column readers look at the current row. The named binds look up an index and hand over to
 * the indexed ones. Binding and stepping first pass usable(), which checks the statement and then
 * the connection shared with the Database. Failures end in fail(), and hasRow_ decides whether a
 * reader may ask SQLite at all.
 */
#include "engine/db/Statement.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

#include "engine/db/DbConnection.h"

namespace engine {

Statement::Statement(std::shared_ptr<detail::DbConnection> connection, sqlite3_stmt* stmt) noexcept
    : connection_(std::move(connection)), stmt_(stmt) {}

Statement::~Statement() {
  // Finalising is allowed on a zombie connection and is what finally frees it.
  sqlite3_finalize(stmt_);
}

// The source is left with a null stmt_, so its destructor finalises nothing and the handle has one
// owner.
Statement::Statement(Statement&& other) noexcept
    : connection_(std::move(other.connection_)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      hasRow_(std::exchange(other.hasRow_, false)),
      lastError_(std::move(other.lastError_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The old handle must go before stmt_ is overwritten, or it would leak; finalising null does
    // nothing.
    sqlite3_finalize(stmt_);
    connection_ = std::move(other.connection_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    hasRow_ = std::exchange(other.hasRow_, false);
    lastError_ = std::move(other.lastError_);
  }
  return *this;
}

// Records the message here and on the shared connection, which keeps only the low byte of the
// code: 517 (SQLITE_BUSY_SNAPSHOT) is stored as 5 (SQLITE_BUSY). A default-constructed statement
// has no connection, so its message stays local.
void Statement::fail(std::string text, int code) {
  lastError_ = std::move(text);
  if (connection_) connection_->setError(lastError_, code);
}

bool Statement::usable() {
  // Tested first because a default-constructed or moved-from statement has no connection_ to
  // dereference below.
  if (!stmt_) {
    fail("the statement was not prepared", SQLITE_MISUSE);
    return false;
  }
  if (!connection_->handle) {
    fail("the database is closed", SQLITE_MISUSE);
    return false;
  }
  return true;
}

int Statement::parameterCount() const noexcept { return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0; }

int Statement::parameterIndex(std::string_view name) const {
  if (!stmt_) return 0;
  // A string_view need not end in NUL, which the C call requires.
  const std::string text(name);
  return sqlite3_bind_parameter_index(stmt_, text.c_str());
}

// Binding after a step without a reset() in between gives SQLITE_MISUSE, which is reported through
// the general branch.
bool Statement::checkBind(int rc, int index) {
  if (rc == SQLITE_OK) return true;
  if (rc == SQLITE_RANGE) {
    fail("there is no parameter " + std::to_string(index), rc);
  } else {
    fail(sqlite3_errstr(rc), rc);
  }
  return false;
}

int Statement::indexOf(std::string_view name) {
  const int index = parameterIndex(name);
  if (index == 0) fail("there is no parameter named " + std::string(name), SQLITE_RANGE);
  return index;
}

bool Statement::bindInt(int index, int value) {
  return usable() && checkBind(sqlite3_bind_int(stmt_, index, value), index);
}

bool Statement::bindInt64(int index, int64_t value) {
  return usable() && checkBind(sqlite3_bind_int64(stmt_, index, value), index);
}

bool Statement::bindDouble(int index, double value) {
  return usable() && checkBind(sqlite3_bind_double(stmt_, index, value), index);
}

bool Statement::bindText(int index, std::string_view value) {
  // An empty view may have no data pointer, and a null pointer would bind NULL instead of "".
  const char* bytes = value.data() ? value.data() : "";
  // SQLITE_TRANSIENT has SQLite take its copy before the call returns, so `value` may be a
  // temporary.
  return usable() &&
         checkBind(sqlite3_bind_text64(stmt_, index, bytes, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
                   index);
}

bool Statement::bindNull(int index) { return usable() && checkBind(sqlite3_bind_null(stmt_, index), index); }

bool Statement::bindInt(std::string_view name, int value) {
  // Checked before the lookup: an unprepared statement would otherwise yield index 0 and blame the
  // name.
  if (!usable()) return false;
  const int index = indexOf(name);
  return index != 0 && bindInt(index, value);
}

bool Statement::bindInt64(std::string_view name, int64_t value) {
  if (!usable()) return false;
  const int index = indexOf(name);
  return index != 0 && bindInt64(index, value);
}

bool Statement::bindDouble(std::string_view name, double value) {
  if (!usable()) return false;
  const int index = indexOf(name);
  return index != 0 && bindDouble(index, value);
}

bool Statement::bindText(std::string_view name, std::string_view value) {
  if (!usable()) return false;
  const int index = indexOf(name);
  return index != 0 && bindText(index, value);
}

bool Statement::bindNull(std::string_view name) {
  if (!usable()) return false;
  const int index = indexOf(name);
  return index != 0 && bindNull(index);
}

StepResult Statement::step() {
  // Cleared up front, so after Done or Error the readers no longer see the previous row.
  hasRow_ = false;
  if (!usable()) return StepResult::Error;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    hasRow_ = true;
    return StepResult::Row;
  }
  if (rc == SQLITE_DONE) return StepResult::Done;
  fail(sqlite3_errmsg(connection_->handle), rc);
  // Without a reset the statement would keep a failed write's locks until it is dropped.
  sqlite3_reset(stmt_);
  return StepResult::Error;
}

// The statement is not reset after Done, so call reset() before binding new values for another
// run.
bool Statement::run() {
  for (;;) {
    switch (step()) {
      case StepResult::Row: continue;
      case StepResult::Done: return true;
      case StepResult::Error: return false;
    }
  }
}

void Statement::reset() noexcept {
  hasRow_ = false;
  // The result is ignored: it repeats the failure of the last step, which step() has already
  // recorded.
  if (stmt_) sqlite3_reset(stmt_);
}

void Statement::clearBindings() noexcept {
  if (stmt_) sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const noexcept { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string Statement::columnName(int column) const {
  if (!stmt_ || column < 0 || column >= columnCount()) return {};
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? name : "";
}

// hasRow_ implies a non-null stmt_, since only step() sets it and moves clear it. An open database
// is not required: a row already reached stays readable after close().
bool Statement::readable(int column) const noexcept {
  return hasRow_ && column >= 0 && column < sqlite3_column_count(stmt_);
}

bool Statement::columnIsNull(int column) const noexcept {
  return !readable(column) || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// Reads 64 bits first so that it can clamp: 3000000000 gives 2147483647, where sqlite3_column_int
// would keep the low 32 bits and give -1294967296.
int Statement::columnInt(int column) const noexcept {
  const int64_t value = columnInt64(column);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int64_t Statement::columnInt64(int column) const noexcept {
  return readable(column) ? sqlite3_column_int64(stmt_, column) : 0;
}

double Statement::columnDouble(int column) const noexcept {
  return readable(column) ? sqlite3_column_double(stmt_, column) : 0.0;
}

std::string Statement::columnText(int column) const {
  if (!readable(column)) return {};
  // Text first, then its length: the order SQLite asks for, as reading the length first could
  // measure a different (converted) form of the value.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  // The explicit size keeps embedded NULs; a null pointer, as for SQL NULL, becomes an empty
  // string.
  return bytes ? std::string(bytes, static_cast<size_t>(size)) : std::string();
}

std::string Statement::sql() const {
  const char* text = stmt_ ? sqlite3_sql(stmt_) : nullptr;
  return text ? text : "";
}

}  // namespace engine
