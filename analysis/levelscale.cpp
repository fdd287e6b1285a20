#include "analysis/levelscale.h"

#include <cmath>

// This file is built with -fopenmp-simd -fno-math-errno -ffp-contract=off: the
// level loop is vectorised with the C library's vector logarithms, and
// everything but the logarithm is computed exactly as written, one rounding per
// operation. The C library declares those variants only for -ffast-math, which
// would loosen the rest, so the declaration is made here.
extern "C" {
#pragma omp declare simd notinbranch
double log(double);
}

namespace {

using LevelLoop = void (*)(const std::complex<double>*, int, double*);

// Compiled once into each loop below, for that loop's instruction set.
inline __attribute__((always_inline)) void levelLoop(const std::complex<double>* bins, int count, double* levels)
{
    const double* parts = reinterpret_cast<const double*>(bins);
#pragma omp simd
    for (int k = 0; k < count; ++k) {
        const double re = parts[2 * k];
        const double im = parts[2 * k + 1];
        levels[k] = 20.0 * std::log(1e6 * (im * im + re * re));
    }
}

__attribute__((target("avx512f"))) void levelsAvx512(const std::complex<double>* bins, int count, double* levels)
{
    levelLoop(bins, count, levels);
}

__attribute__((target("avx2"))) void levelsAvx2(const std::complex<double>* bins, int count, double* levels)
{
    levelLoop(bins, count, levels);
}

void levelsBaseline(const std::complex<double>* bins, int count, double* levels)
{
    levelLoop(bins, count, levels);
}

// Chosen at the first call rather than by the dynamic loader (as the compiler's
// own function clones are), so that the choice runs after any sanitizer's
// start-up.
LevelLoop widestLoop()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return levelsAvx512;
    if (__builtin_cpu_supports("avx2"))
        return levelsAvx2;
    return levelsBaseline;
}

} // namespace

namespace LevelScale {

void fromSpectrum(const std::complex<double>* bins, int count, double* levels)
{
    static const LevelLoop loop = widestLoop();
    loop(bins, count, levels);
}

} // namespace LevelScale
