#include "engine/db/Database.h"

#include <filesystem>

#include <fmt/format.h>
#include <sqlite3.h>

#include <cctype>
#include <utility>
#include <vector>

#include "engine/db/DbConnection.h"

namespace engine {

namespace {

// Another process of the game holding the file (a second instance, a backup tool) gets this long
// to let go before a statement reports "database is locked".
constexpr int kBusyTimeoutMs = 2000;

// The integrity check lists every finding; a report quotes this many.
constexpr int kReportedFindings = 3;

// lastError returns a reference, so the empty text needs an object that outlives the call.
const std::string kNoError;

// True when `rest` holds nothing SQLite would run: whitespace, `-- ...` and `/* ... */` comments.
bool OnlyBlanks(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size()) {
    const char c = rest[i];
    // Stray semicolons count as blank too. The cast is needed because isspace is undefined for
    // negative char values.
    if (std::isspace(static_cast<unsigned char>(c)) || c == ';') {
      ++i;
    } else if (rest.substr(i, 2) == "--") {
      size_t end = rest.find('\n', i);
      i = end == std::string_view::npos ? rest.size() : end + 1;
    } else if (rest.substr(i, 2) == "/*") {
      size_t end = rest.find("*/", i + 2);
      // An unclosed block comment runs to the end of the text, as it does in SQLite.
      i = end == std::string_view::npos ? rest.size() : end + 2;
    } else {
      return false;
    }
  }
  return true;
}

bool IsDamageCode(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

}  // namespace

Database::Database() = default;
Database::~Database() { close(); }

Database::Database(Database&& other) noexcept
    : connection_(std::move(other.connection_)), path_(std::move(other.path_)) {
  // A moved-from string has unspecified content; clearing it leaves the source plainly closed,
  // with no connection and no path.
  other.path_.clear();
}

Database& Database::operator=(Database&& other) noexcept {
  // Without this test a self-move would close the connection it is meant to keep.
  if (this != &other) {
    close();
    connection_ = std::move(other.connection_);
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

bool Database::open(const std::string& path) {
  close();
  // A fresh connection object each time: statements of the previous one keep seeing it closed.
  connection_ = std::make_shared<detail::DbConnection>();
  sqlite3* handle = nullptr;
  // A database in the data folder is never opened through a link (SQLite would migrate the file
  // at the other end). SQLite refuses a link anywhere in the path, so the folder, which may be a
  // link the user made, is given resolved.
  std::string file = path;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (path != kInMemory) {
    flags |= SQLITE_OPEN_NOFOLLOW;
    std::error_code ec;
    const std::filesystem::path given(path);
    const std::filesystem::path folder = std::filesystem::canonical(
        given.has_parent_path() ? given.parent_path() : std::filesystem::path("."), ec);
    if (!ec) file = (folder / given.filename()).string();
  }
  const int rc = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    connection_->setError(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc), rc);
    // SQLite hands out a handle even when the open fails; it must still be closed.
    sqlite3_close_v2(handle);
    return false;
  }
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  connection_->handle = handle;
  path_ = path;
  return true;
}

void Database::close() noexcept {
  if (connection_) connection_->close();
  path_.clear();
}

bool Database::isOpen() const noexcept { return connection_ && connection_->handle; }

bool Database::exec(std::string_view sql) {
  if (!isOpen()) {
    if (!connection_) connection_ = std::make_shared<detail::DbConnection>();
    connection_->setError("the database is not open", SQLITE_MISUSE);
    return false;
  }
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  const std::string text(sql);
  char* message = nullptr;
  // Runs every statement in the text and drops result rows. If a later one fails outside a
  // transaction, the earlier ones stay applied.
  const int rc = sqlite3_exec(connection_->handle, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    connection_->setError(message ? message : sqlite3_errstr(rc), rc);
    sqlite3_free(message);
    return false;
  }
  return true;
}

Statement Database::prepare(std::string_view sql) {
  if (!isOpen()) {
    if (!connection_) connection_ = std::make_shared<detail::DbConnection>();
    connection_->setError("the database is not open", SQLITE_MISUSE);
    return {};
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc =
      sqlite3_prepare_v3(connection_->handle, sql.data(), static_cast<int>(sql.size()), 0, &stmt, &tail);
  if (rc != SQLITE_OK) {
    connection_->captureError(rc);
    sqlite3_finalize(stmt);
    return {};
  }
  // SQLite reports success with a null statement when the text is empty or only comments.
  if (!stmt) {
    connection_->setError("the SQL holds no statement", SQLITE_MISUSE);
    return {};
  }
  // For "SELECT 1; SELECT 2" the tail starts after the first semicolon, at 9, and the remaining "
  // SELECT 2" is refused.
  const size_t used = static_cast<size_t>(tail - sql.data());
  if (!OnlyBlanks(sql.substr(used))) {
    sqlite3_finalize(stmt);
    connection_->setError(fmt::format("more than one statement in \"{}\"", sql), SQLITE_MISUSE);
    return {};
  }
  return Statement(connection_, stmt);
}

// IMMEDIATE takes the write lock at once, so a competing writer shows up here and not halfway
// through the work. Transactions do not nest: a second BEGIN fails.
bool Database::begin() { return exec("BEGIN IMMEDIATE"); }
bool Database::commit() { return exec("COMMIT"); }

void Database::rollback() noexcept {
  // Does nothing when no transaction is open, including after SQLite has rolled one back by itself
  // on an error.
  if (!inTransaction()) return;
  // ROLLBACK can only fail on a closed connection, which inTransaction already ruled out.
  sqlite3_exec(connection_->handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Database::inTransaction() const noexcept {
  // Autocommit is off from BEGIN until COMMIT or ROLLBACK takes effect.
  return isOpen() && sqlite3_get_autocommit(connection_->handle) == 0;
}

std::optional<int> Database::userVersion() {
  Statement query = prepare("PRAGMA user_version");
  // nullopt means the read failed; a new database answers 0.
  if (!query || query.step() != StepResult::Row) return std::nullopt;
  return query.columnInt(0);
}

bool Database::setUserVersion(int version) {
  // PRAGMA takes no bound parameters; the value is an int formatted here, so it cannot carry SQL.
  return exec(fmt::format("PRAGMA user_version = {}", version));
}

// Counts the rows of the latest INSERT, UPDATE or DELETE; a SELECT in between leaves the number as
// it was.
int Database::changes() const noexcept { return isOpen() ? sqlite3_changes(connection_->handle) : 0; }

DatabaseHealth Database::checkIntegrity(std::string* problem) {
  auto report = [problem](std::string text) {
    if (problem) *problem = std::move(text);
  };
  if (!isOpen()) {
    report("the database is not open");
    return DatabaseHealth::Unavailable;
  }
  Statement check = prepare("PRAGMA integrity_check");
  // Preparing can already read the schema, so damage may surface before the first row.
  if (!check) {
    report(lastError());
    return IsDamageCode(connection_->lastErrorCode) ? DatabaseHealth::Damaged : DatabaseHealth::Unavailable;
  }
  std::vector<std::string> findings;
  int count = 0;
  StepResult step;
  while ((step = check.step()) == StepResult::Row) {
    // Keeps counting past the quoted findings: five rows end as three texts and "; and 2 more".
    if (count++ < kReportedFindings) findings.push_back(check.columnText(0));
  }
  if (step == StepResult::Error) {
    report(check.lastError());
    return IsDamageCode(connection_->lastErrorCode) ? DatabaseHealth::Damaged : DatabaseHealth::Unavailable;
  }
  // A sound file yields exactly one row, "ok"; `problem` is then left untouched.
  if (count == 1 && findings.front() == "ok") return DatabaseHealth::Sound;
  std::string text;
  for (const std::string& finding : findings) text += (text.empty() ? "" : "; ") + finding;
  if (count > kReportedFindings) text += fmt::format("; and {} more", count - kReportedFindings);
  report(std::move(text));
  return DatabaseHealth::Damaged;
}

const std::string& Database::lastError() const noexcept {
  return connection_ ? connection_->lastError : kNoError;
}

}  // namespace engine
