#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>
#include <fmt/format.h>

namespace engine {

bool SharedLibrary::open(const char* soname, std::string& error) {
  soname_ = soname;
  // RTLD_NOW: a library that cannot be bound is refused here, not at some later call.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error = why ? why : fmt::format("{}: cannot be loaded", soname);
  }
  return handle_ != nullptr;
}

void* SharedLibrary::find(const char* name, std::string& error) const {
  void* address = handle_ ? dlsym(handle_, name) : nullptr;
  if (!address) error = fmt::format("{} has no function {}", soname_, name);
  return address;
}

}  // namespace engine
