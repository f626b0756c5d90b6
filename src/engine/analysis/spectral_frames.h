// Spectral frames of the analysis: the geometry of the three spectral resolutions, the per-group
// spectral work arrays (bin row, time and spectrum buffers) and the spectrum rings that keep a
// frame's transform for the overlapping requests that need it again. The ring geometry is an engine
// global set on the starting thread; buffers and rings belong to one worker's block state.
#pragma once

#include <cstdint>

struct DLBlockState;
struct DLSpectralGroup;

// Ring geometry, from mode 0's hop: stride S = hop / frame size, look-back L0 = (S - 1) / S and
// length L = (DLRunOverlapFrames + DLBlockFrames) / S entries (each ring holds L0 + L).
extern uint32_t DLRingStride;
extern uint32_t DLRingLookBack;
extern uint32_t DLRingLength;

// Geometry of spectral mode 0, 1 or 2 (n = B / 2, B, 2B bins with B = DLRunBinCount): writes n to both
// bin outputs, B / 4 to the hop and 2n to the FFT length; another mode keeps those four as they were.
// Then always: hop = max(track frame size, hop), bin width = rate / FFT length of the current track.
void DLSpectrumGeometry(uint32_t mode, uint32_t* bins, uint32_t* bins2, uint32_t* fftLength, uint32_t* hop,
                        float* binWidth);

// Allocates the seven arrays of each of `groups` spectral groups: the peak map's bin row
// (DLRunBinCount cells, zeroed: one frame's, reused frame after frame), three time buffers of 4B
// doubles and three spectrum buffers of 4B complex values. Returns 1 (also for no groups), or 0 with nothing
// left allocated.
uint32_t DLAllocSpectralBuffers(DLSpectralGroup* groups, uint32_t count);
void DLFreeSpectralBuffers(DLSpectralGroup* groups, uint32_t count);

// Sets DLRingStride, DLRingLookBack and DLRingLength from mode 0's geometry. Starting thread.
void DLSetupSpectrumRings();

// Allocates a ring per channel group and mode, all entries empty; an entry's spectrum (n of that mode)
// is made when the entry is first kept. Returns 1, or 0 when a ring cannot be allocated (what was
// made is freed again).
uint32_t DLAllocSpectrumRings(DLBlockState* state);
// Empties every entry of every ring (state 0), e.g. at a new block.
void DLClearSpectrumRings(DLBlockState* state);
void DLFreeSpectrumRings(DLBlockState* state);
