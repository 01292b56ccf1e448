#pragma once
#include <stdexcept>

namespace engine {

/// Thrown by code built on Database when a statement it relies on fails; what() holds SQLite's
/// message. The wrapper itself reports failures through return values and lastError().
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
