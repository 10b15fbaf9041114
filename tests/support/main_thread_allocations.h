// Counts heap allocations made through operator new on the main thread while
// counting is on. Replaces the global operator new: include it in exactly one
// source of a program.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace mainThreadAllocations {
inline std::thread::id mainThread;
inline std::atomic<long> count{0};
inline std::atomic<bool> counting{false};
}  // namespace mainThreadAllocations

// GCC takes the free inside our own delete for a mismatch with our own new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (mainThreadAllocations::counting && std::this_thread::get_id() == mainThreadAllocations::mainThread)
        mainThreadAllocations::count++;
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
