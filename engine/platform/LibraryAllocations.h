#pragma once
// A scope in which the leak checker ignores new allocations: the drivers
// SDL loads (X11, Mesa, D-Bus) keep allocations for the life of the
// process and unload before the checker could name them; not ours to
// report.
#if defined(__SANITIZE_ADDRESS__)
#define SKIFF_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKIFF_LSAN 1
#endif
#endif
#ifdef SKIFF_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace skiff {

struct LibraryAllocations {
#ifdef SKIFF_LSAN
  __lsan::ScopedDisabler disabler;
#else
  LibraryAllocations() {}  // user-provided: a scope guard, not an unused value
#endif
};

}  // namespace skiff
