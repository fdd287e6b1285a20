#ifndef KORIMO_LEVELSCALE_H
#define KORIMO_LEVELSCALE_H

// The spectrogram's level of a bin: 20 ln(10^6 |X|^2). Not decibels: it is 4.6
// times the power in dB plus 276.3, the scale the colour range's defaults and
// steps are set in; the 10^6 puts a bin 60 dB below unit power at 0. Pure
// functions, safe on any thread.

#include <complex>

namespace LevelScale {

// levels[k] = 20 ln(10^6 (re^2 + im^2)) of bins[k], for k = 0 .. count - 1. The
// logarithm is taken several bins at a time (the C library's vector variants):
// each level is within a relative 1e-12 of the same expression over std::log,
// and equal to it where that is 0 or infinite (a silent bin gives -inf).
void fromSpectrum(const std::complex<double>* bins, int count, double* levels);

} // namespace LevelScale

#endif
