/*
 * Holds two process-wide atomic switches and probes the processor once; Use* combines both, so a
 * setting never enables instructions the processor lacks.
 */
#include "signal/generation_options.h"

#include <atomic>

namespace generation {
namespace {

std::atomic<generation::Vectors> chosen{generation::Vectors::Best};
std::atomic<bool> secondThread{true};

} // namespace

bool ProcessorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    // The static lambda runs once per process, on the first call, even when the first calls come
    // from several threads.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

bool ProcessorHasAvx512() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }() && ProcessorHasAvx2();
    return has;
#else
    return false;
#endif
}

void SetVectors(Vectors vectors) {
    chosen.store(vectors);
}

bool UseAvx2() {
    // Both Best and Avx2 allow AVX2; only Portable turns it off.
    return ProcessorHasAvx2() && chosen.load(std::memory_order_relaxed) != Vectors::Portable;
}

bool UseAvx512() {
    return ProcessorHasAvx512() && chosen.load(std::memory_order_relaxed) == Vectors::Best;
}

void SetSecondThread(bool allowed) {
    secondThread.store(allowed);
}

bool SecondThread() {
    return secondThread.load(std::memory_order_relaxed);
}

} // namespace generation
