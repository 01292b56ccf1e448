#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// The C library's own allocator under its internal names: the wrappers below take the public
// names for the whole process (the executable's definitions come first in symbol lookup, so
// libstdc++'s operator new, SQLite, libcurl and the decoder all call them).
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> requested{0};

void Count(size_t size) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  requested.fetch_add(size, std::memory_order_relaxed);
}

}  // namespace

uint64_t AllocationCounter::count() noexcept { return allocations.load(std::memory_order_relaxed); }

uint64_t AllocationCounter::bytes() noexcept { return requested.load(std::memory_order_relaxed); }

extern "C" {

void* malloc(size_t size) {
  Count(size);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Count(count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
  // A realloc to 0 frees; any other one may move the block, so it counts as an allocation.
  if (size != 0) Count(size);
  return __libc_realloc(p, size);
}

void free(void* p) { __libc_free(p); }

void* memalign(size_t alignment, size_t size) {
  Count(size);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
