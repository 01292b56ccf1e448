#pragma once
#include <string>

namespace engine {

/// A system library opened while the game runs (dlopen) rather than when the process starts, for
/// the platform libraries only some runs use: a headless run then never maps the window system,
/// the sound servers or the network stack, whose loading is most of a start-up's cost. An opened
/// library stays loaded until the process ends (unloading SDL would take the X11 libraries with
/// it mid-run, and libcurl's one-time set-up would have to run again): nothing is released.
class SharedLibrary {
 public:
  /// Opens `soname` with everything it needs, resolving every symbol now; false with `error`
  /// saying why not (the loader's own words: a missing file, a broken one, a missing dependency).
  [[nodiscard]] bool open(const char* soname, std::string& error);

  /// Stores the address of the function `name` in `function`; false with `error` naming it when
  /// the library has no such function (an older version than the one built against).
  template <typename Function>
  [[nodiscard]] bool resolve(Function*& function, const char* name, std::string& error) const {
    function = reinterpret_cast<Function*>(find(name, error));
    return function != nullptr;
  }

 private:
  [[nodiscard]] void* find(const char* name, std::string& error) const;

  void* handle_ = nullptr;
  std::string soname_;
};

}  // namespace engine
