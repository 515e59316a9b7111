// Counts the heap allocations of a benchmark program, so that it can show a query makes
// none. Include it in exactly one file of the program: it replaces the global operator
// new and delete.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_support {

inline std::atomic<long> g_allocations{0};

// Fails the run when anything was allocated since `before` (a g_allocations reading).
inline void CheckNoAllocation(benchmark::State& state, long before, const char* failure) {
  if (g_allocations.load() != before) state.SkipWithError(failure);
}

}  // namespace bench_support

// These replace the global pair, so malloc and free do match; GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++bench_support::g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
