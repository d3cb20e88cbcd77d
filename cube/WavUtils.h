#pragma once
// Daubechies wavelets for the trend line of the cube chart: one level of the discrete wavelet
// transform with periodic extension, its inverse, a multi-level decomposition, the reconstruction,
// and the smoothing that keeps only the approximation of the deepest level. Everything reports
// through TWaveletResult and raises nothing.
#include "foundation/TsTypes.h"

#include <QVector>

enum TWaveletResult {
    wavSuccess,
    wavErrorWrongOrder,
    wavErrorWrongLevel,
    wavErrorSignalTooShort,
    wavErrorWrongLength
};

struct TDecomposition {
    int WaveletOrder = 0;
    int SignalLength = 0;
    TVectorExtended Approx;           // the approximation of the deepest level
    QVector<TVectorExtended> Details; // one vector per level, the finest first
};

// The working scaling filter of order 1 ... 10 (2 * order coefficients summing to the square
// root of 2); an empty vector for any other order.
const TVectorExtended& WaveletFilter(int Order);
// The stored filter: each sums to 1, rounded to 14 decimals.
QVector<double> WaveletStoredFilter(int Order);

TWaveletResult DWT(const TVectorExtended& Signal, const TVectorExtended& Filter, TVectorExtended& Approx,
                   TVectorExtended& Details);
TVectorExtended IDWT(const TVectorExtended& Filter, const TVectorExtended& Approx, const TVectorExtended& Details,
                     bool OddLength);
TWaveletResult Decompose(const TVectorExtended& Signal, int Order, int Level, TDecomposition& Decomp);
TWaveletResult Reconstruct(const TDecomposition& Decomp, TVectorExtended& SynthSig);
// Zeroes every detail vector, then reconstructs.
TWaveletResult Denoise(TDecomposition& Decomp, TVectorExtended& SynthSig);
// Decomposes and, when that succeeds, denoises; SynthSig is left alone on failure.
TWaveletResult Denoise(const TVectorExtended& Signal, int Order, int Level, TVectorExtended& SynthSig);
