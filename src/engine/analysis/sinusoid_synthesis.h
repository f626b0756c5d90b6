// Sinusoid synthesis and partial subtraction: one frame of a partial's sinusoid with linear
// cross-fades, added to or subtracted from a worker's signals (full-rate input, input copy, or each
// band whose passband holds the partial, corrected by the band filter's response), the distance of
// two phases and the channel gains of a pan. Signals belong to one worker; the sine
// table and band filters are read-only.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"

struct DLBandSignalGroup;
struct DLRunSettings;

// Adds amp x sin(phase + w (n - pos)), w = 2 pi f / rate, to buf over [pos, pos + len), with linear
// cross-fades of up to len / 2 samples on each side (cut to the room before pos and after the end), so
// the frames of one partial add up to a seamless sinusoid. A negative amp subtracts. With pos 0 nothing
// fades in and sample 0 is left alone. Samples outside [0, bufLen) are never written. spare: unused.
void DLAddSinusoid(float* buf, int32_t pos, int32_t bufLen, int32_t len, int32_t rate, uint64_t spare, float amp,
                   float f, float phase);

// Flags of DLSubtractPartial: byte 0 rounds amplitudes to whole numbers, byte 1 rebuilds the stereo
// mix (group 0) from left and right afterwards.
constexpr uint32_t kSubtractWholeAmplitudes = 0x0001;
constexpr uint32_t kSubtractRebuildMix = 0x0100;

// Subtracts layer `entry` of frame `frame` (block-buffer frames) of a partial track from the channel
// groups' signals: with fullRate from the input (slot 0); otherwise pass 0 (with includePass0) from the
// input copy and passes 1 .. lastPass from each band whose passband holds the partial's frequency in
// this and the previous frame. Amplitudes below 62 on the compressed scale, or below 1 once expanded
// and corrected, are left alone. The groups and the block buffers' length are those of the run record
// (1 group mono, 3 mix/left/right).
void DLSubtractPartial(const DLRunSettings& run, DLBandSignalGroup* groups, const DLPartialTrack* track,
                       uint32_t frame, uint32_t entry, uint32_t lastPass, uint32_t includePass0, uint32_t fullRate,
                       uint32_t spare, uint32_t flags);

// The distance of two phases around the circle, 0 .. pi.
float DLPhaseDistance(float a, float b);

// Channel gain of a pan (-32767 left .. 32767 right): p = 2 (pan + 32767) / 65534; mode 1 (left) gain
// 2 - p, mode 2 (right) gain p, giving {gain x amp, gain}; any other mode gives {amp, p}.
void DLChannelPanGain(uint32_t mode, int32_t pan, float amp, float out[2]);
