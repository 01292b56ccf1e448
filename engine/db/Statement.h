#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace engine {

namespace detail {
struct DbConnection;
}

/// What one step of a statement gave.
enum class StepResult { Row, Done, Error };

/// One prepared SQL statement, from Database::prepare. Parameters are written `?1`, `?` or
/// `:name` in the SQL and bound here, so a value is always data and never SQL. Parameter indices
/// start at 1 (as in SQL), column indices at 0. Every failure returns false (or
/// StepResult::Error) and leaves the message in lastError(); nothing throws.
class Statement {
 public:
  Statement() noexcept = default;  // invalid: every call fails
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  /// True when it was prepared successfully (it stays valid after its database closed, but then
  /// every step fails).
  [[nodiscard]] bool valid() const noexcept { return stmt_ != nullptr; }
  explicit operator bool() const noexcept { return valid(); }

  [[nodiscard]] int parameterCount() const noexcept;
  /// The index of `name` (with its prefix, e.g. ":id"); 0 when the statement has no such parameter.
  [[nodiscard]] int parameterIndex(std::string_view name) const;

  bool bindInt(int index, int value);
  bool bindInt64(int index, int64_t value);
  bool bindDouble(int index, double value);
  /// The text is copied; it may hold any bytes, quotes and NULs included.
  bool bindText(int index, std::string_view value);
  bool bindNull(int index);
  bool bindInt(std::string_view name, int value);
  bool bindInt64(std::string_view name, int64_t value);
  bool bindDouble(std::string_view name, double value);
  bool bindText(std::string_view name, std::string_view value);
  bool bindNull(std::string_view name);

  /// Runs to the next row (Row; read it with the column functions) or to the end (Done).
  [[nodiscard]] StepResult step();
  /// Steps until Done, skipping any rows: for statements run for their effect.
  [[nodiscard]] bool run();
  /// Makes the statement ready to run again; the bound values stay.
  void reset() noexcept;
  /// Sets every parameter back to NULL.
  void clearBindings() noexcept;

  /// True between a step that gave Row and the next step or reset.
  [[nodiscard]] bool hasRow() const noexcept { return hasRow_; }
  [[nodiscard]] int columnCount() const noexcept;
  [[nodiscard]] std::string columnName(int column) const;
  // Without a current row, or for a column out of range, the readers give NULL's values
  // (0, 0.0, "") instead of undefined results.
  [[nodiscard]] bool columnIsNull(int column) const noexcept;
  /// Values outside the int range are clamped to it, not wrapped.
  [[nodiscard]] int columnInt(int column) const noexcept;
  [[nodiscard]] int64_t columnInt64(int column) const noexcept;
  [[nodiscard]] double columnDouble(int column) const noexcept;
  [[nodiscard]] std::string columnText(int column) const;

  /// The message of this statement's last failure; empty if none.
  [[nodiscard]] const std::string& lastError() const noexcept { return lastError_; }
  /// The SQL it was prepared from.
  [[nodiscard]] std::string sql() const;

 private:
  friend class Database;
  Statement(std::shared_ptr<detail::DbConnection> connection, sqlite3_stmt* stmt) noexcept;

  [[nodiscard]] bool usable();
  bool checkBind(int rc, int index);
  int indexOf(std::string_view name);
  [[nodiscard]] bool readable(int column) const noexcept;
  void fail(std::string text, int code);

  std::shared_ptr<detail::DbConnection> connection_;
  sqlite3_stmt* stmt_ = nullptr;
  bool hasRow_ = false;
  std::string lastError_;
};

}  // namespace engine
