#pragma once
// Process-wide choices of the generation loops that never change a code: which
// vector instructions they use and whether a long sine takes a second thread.
// The library takes the fastest of each by itself; tests turn them off to show
// that every path writes the same codes, and benchmarks to time one path alone.

namespace generation {

// The vector paths: the best the processor runs (AVX-512 or AVX2 where it has them,
// found at run time), AVX2 at most, or the portable one every x86-64 processor
// runs (SSE2).
enum class Vectors { Best, Avx2, Portable };

// What the processor runs, found once at run time (whatever SetVectors chose).
bool ProcessorHasAvx2();
bool ProcessorHasAvx512(); // AVX-512F, and AVX2 too

void SetVectors(Vectors vectors);
// True when the loops may use AVX2: the processor has it and Portable is not set.
bool UseAvx2();
// True when the loops that have AVX-512 lanes may use them: the processor has
// AVX-512F and AVX2, and Best is set.
bool UseAvx512();

// Whether a long computation may split its work with a second thread (default on).
void SetSecondThread(bool allowed);
bool SecondThread();

} // namespace generation
