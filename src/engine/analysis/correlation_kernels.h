// The inner loops of the sinusoid correlation (sinusoid_measurement.cpp): groups of four samples of a
// signal times the table sine (and cosine) read through the 32.32 phase accumulator, added to four
// running sums per signal. Sample i + k of each group of four goes to sums k (k = 0..3) in sample
// order, so every set of kernels gives the same bits. The generic set runs on any processor; a wider
// set (256-bit vectors, or that set with its two-sine and stored kernels on 512-bit vectors) is chosen
// at run time where the processor has it. Only the analysis measurement and its tests include this.
#pragma once

#include <cstdint>

// The running sums of one correlation, four apart so that the additions of neighbouring samples do not
// wait on each other; added together at the end.
struct DLCorrelationSums {
    double sine[4] = {0.0, 0.0, 0.0, 0.0};
    double cosine[4] = {0.0, 0.0, 0.0, 0.0};
};

// One set of kernels. acc is the accumulator of the first sample and advances by step a sample; the
// sums are added to (not cleared).
struct DLCorrelationKernels {
    // x sin over `quads` groups of four samples.
    void (*sine)(const float* signal, uint32_t quads, uint64_t acc, uint64_t step, DLCorrelationSums* sums);
    // x sin and x cos.
    void (*sineCosine)(const float* signal, uint32_t quads, uint64_t acc, uint64_t step, DLCorrelationSums* sums);
    // sineCosine for two signals read at the same accumulators.
    void (*sineCosineShared)(const float* x0, const float* x1, uint32_t quads, uint64_t acc, uint64_t step,
                             DLCorrelationSums* sums0, DLCorrelationSums* sums1);
    // sine, and sineCosine, for two signals with their own accumulators and steps.
    void (*sineTwo)(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1, uint64_t step0,
                    uint64_t step1, DLCorrelationSums* sums0, DLCorrelationSums* sums1);
    void (*sineCosineTwo)(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1,
                          uint64_t step0, uint64_t step1, DLCorrelationSums* sums0, DLCorrelationSums* sums1);
    // sineCosineShared with the table values read from a stored run (DLStoreSineCosineRun) instead of
    // the table: the same products added in the same order, the values read in sample order.
    void (*sineCosineStored)(const float* x0, const float* x1, uint32_t quads, const float* values,
                             DLCorrelationSums* sums0, DLCorrelationSums* sums1);
};

// Floats a stored run of `samples` samples takes: eight a group of four (the four sines, then the four
// cosines), the last group filled up with zeros.
inline uint32_t DLStoredSineCosineFloats(uint32_t samples) { return (samples + 3) / 4 * 8; }

// Stores the table sines and cosines that samples 0 .. samples - 1 of a correlation starting at acc and
// advancing by step read, in the layout of sineCosineStored (DLStoredSineCosineFloats(samples) floats).
// The sine table must be made.
void DLStoreSineCosineRun(uint64_t acc, uint64_t step, uint32_t samples, float* values);

// The kernels for any processor.
const DLCorrelationKernels& DLGenericCorrelationKernels();
// The 256-bit kernels, or nullptr when this processor lacks them.
const DLCorrelationKernels* DLWideCorrelationKernels();
// The 256-bit kernels with the two-sine and stored kernels on 512-bit registers, or nullptr when this
// processor lacks them.
const DLCorrelationKernels* DLWide512CorrelationKernels();
// The kernels the measurement uses: the widest this processor runs. Chosen once; any thread.
const DLCorrelationKernels& DLCorrelationKernelsInUse();
