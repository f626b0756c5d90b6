// The four-band filter bank of the analysis: band edges and decimations for the current sample rate,
// one 257-tap FIR kernel per band (kept as its 512-point spectrum, with the passband it measures), and
// the split of each channel's block into four decimated band signals by FFT convolution.
// The bank is built on the starting thread (DLAnalysisStart) and only read by the workers; each
// worker splits into its own block state with its own plans and scratch.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_fft.h"

struct DLBlockState;
struct DLBandSignalGroup;

constexpr uint32_t kMaxFilterBands = 4;
// Taps - 1 of every band kernel, and the FFT length of the convolution (a 256-sample chunk and
// the kernel fit without wrapping).
constexpr uint32_t kBandFilterOrder = 256;
constexpr uint32_t kBandChunkSamples = 256;
constexpr uint32_t kBandFftLength = 512;

// Edges and decimation of one band of the bank.
struct DLBandEdge {
    float low;            // Hz; 0 for the lowest band
    float high;           // Hz
    uint32_t decimation;  // 1, 2, 4, ...
};

// One band's filter and its geometry.
struct DLBandFilter {
    float passLow;            // measured lower passband edge, Hz (0 for the lowest band)
    float passHigh;           // measured upper passband edge, Hz
    float designLow;          // band edge used for the design, Hz
    float designHigh;
    float bandRate;           // rate / decimation
    float rate;               // sample rate, Hz
    uint32_t decimation;
    uint32_t unit;            // 1
    uint32_t bandFrameSize;   // frame size / decimation
    uint32_t frameSize;       // the track's frame step in samples
    uint32_t bandFilterLength;  // 256 / decimation
    uint32_t filterLength;      // 256
    uint32_t bandBufferLength;  // block buffer samples / decimation
    uint32_t bufferLength;      // block buffer samples
    double* spectrum;           // 512 complex: the kernel's transform; owned
};

extern DLBandEdge DLBandEdges[kMaxFilterBands];
extern DLBandFilter DLBandFilters[kMaxFilterBands];
// 4 once the bank is built, 0 after DLFreeBandFilters.
extern uint32_t DLBandCount;

// Builds the bank for the current track's rate, frame size and DLBlockFrames (and the block buffer
// length of the run). Does nothing while those three equal the values of the last build. Returns 1.
// Starting thread only.
uint32_t DLSetupBandFilters();

// Designs one band: a 257-tap Blackman-windowed kernel between its design edges, its 512-point
// spectrum (allocated into band->spectrum), and the measured passband: the first and last bins of the
// first half whose magnitude reaches 0.9999. h1 and h2 hold 257 doubles, scratch 512. Returns 1.
uint32_t DLDesignBandFilter(DLBandFilter* band, double* h1, double* h2, double* scratch512);

// Frees every kernel spectrum, sets DLBandCount to 0 and forgets the last build.
void DLFreeBandFilters();

// The 512-point spectrum of input[0 .. 255] followed by 256 zeros. scratch512: 512 doubles.
void DLChunkSpectrum(const float* input, double* out, double* scratch512, DLFftPlan* forward);

// One chunk through one band: the two spectra multiplied bin by bin into scratch (512 complex) and
// transformed back into out, which gets every decimation-th sample of the linear convolution of chunk
// and kernel (512 / decimation doubles). inverse: a plan of 512 / decimation points, or null.
void DLFilterChunk(const double* chunkSpectrum, const DLBandFilter* band, double* out, double* scratch,
                   DLFftPlan* inverse);

// Fills the band signals (slots 1..4) and the input copy (slot 5) of every channel group of the state
// from its input blocks (slot 0), over the frames the block's measurements can reach. The kernels'
// 128-sample delay is removed; the inverted band-pass kernels are subtracted, so every band carries
// its part of the input with the input's sign. Worker thread.
void DLSplitIntoBands(DLBlockState* state);

// Allocates the slots of groups channel groups in both sets (zeroed): slot 0 and 5 of the block buffer
// length, slots 1..4 of each band's buffer length (slot 1 only, full length, while no bank is built).
// Returns 1, or 0 with nothing left allocated when memory runs out.
uint32_t DLAllocBandSignals(DLBandSignalGroup* a, DLBandSignalGroup* b, uint32_t groups);
// Frees every slot of both sets and clears the pointers.
void DLFreeBandSignals(DLBandSignalGroup* a, DLBandSignalGroup* b, uint32_t groups);

// The three FFT scratch arrays of a state (512 complex, 512 doubles, 512 complex) and its two
// 512-point plans. Returns 1, or 0 with nothing allocated.
uint32_t DLAllocBandScratch(DLBlockState* state);
void DLFreeBandScratch(DLBlockState* state);
