#pragma once
namespace skiff {
// The processors this process may run on (its affinity), at least 1: the
// width for work split across threads.
unsigned UsableCpus();
}  // namespace skiff
