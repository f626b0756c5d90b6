// The process-wide format of rendered audio: the sample rate the mixer places partials at, the channel
// count of its buffers and the sample format of the render file, laid out like a WAVE format record.
// Mixer samples are planar floats in 16-bit units (full scale 32767). Relies on document/wave/wave_format.h.
// Written on the main thread before a playback or a render starts (DLSetPlaybackFormat); read by the
// mixer, the note renderer and the render file writer while they run.
#pragma once

#include <cstdint>

#include "document/wave/wave_format.h"

// The rate a zero sample rate stands for.
constexpr uint32_t kDefaultOutputRate = 48000;
// The channels and sample width that zero arguments stand for.
constexpr uint16_t kDefaultOutputChannels = 2;
constexpr uint16_t kDefaultOutputBits = 16;
// The mixer writes at most two channels: the oscillator, the block tail and the render chunks hold two.
constexpr uint16_t kMaxOutputChannels = 2;

// The format of rendered audio: 48000 Hz, 2 channels, 16-bit PCM until set. Its channel count is always
// 1 or 2 and its width one of 8, 16, 24 and 32 (float), so every reader may rely on both.
extern WaveFormat OutputFormat;

// True for the sample widths a render can be written in: 8, 16, 24 and 32 (float).
bool IsOutputSampleWidth(uint32_t bits);

// Fills a format record for rate (Hz), channels and bits: tag 3 (float) at 32 bits, else 1 (PCM); block
// align (bits / 8) x channels; bytes per second rate x block align; no extension. Zero arguments take
// 48000, 2 and 16; more than two channels become two (the mixer renders stereo, never silent extra
// channels). False, the record untouched, for a width IsOutputSampleWidth refuses.
bool MakeOutputFormat(WaveFormat* format, uint32_t rate, uint32_t channels, uint32_t bits);

// Fills OutputFormat (MakeOutputFormat): zero arguments take 48000 Hz, 2 channels and 16 bits, more than
// two channels become two. Returns false, OutputFormat unchanged, for a width other than 8, 16, 24 or 32.
// The next playback opens its output queue in this format (its stream always 16-bit).
bool DLSetPlaybackFormat(uint32_t rate, uint32_t channels, uint32_t bits);

// round(seconds x the output rate) samples, rounding by truncation of x + 0.5 toward zero.
int32_t SecondsToSamples(double seconds);

// Bytes of n stereo 16-bit blocks of the given length: n x SecondsToSamples(seconds) x 4.
int32_t SecondsToBufferBytes(int32_t n, double seconds);
