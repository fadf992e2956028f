#include "signal/generation_options.h"

#include <atomic>

namespace generation {
namespace {

bool ProcessorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

std::atomic<bool> portable{false};
std::atomic<bool> secondThread{true};

} // namespace

void SetVectors(Vectors vectors) {
    portable.store(vectors == Vectors::Portable);
}

bool UseAvx2() {
    static const bool has = ProcessorHasAvx2();
    return has && !portable.load(std::memory_order_relaxed);
}

void SetSecondThread(bool allowed) {
    secondThread.store(allowed);
}

bool SecondThread() {
    return secondThread.load(std::memory_order_relaxed);
}

} // namespace generation
