// The process-wide format of rendered audio: the sample rate the mixer places partials at and the
// channel count of its buffers, laid out like a WAVE format record. Mixer samples are planar floats in
// 16-bit units (full scale 32767). Relies on media/wave_format.h. Written on the main thread before a
// playback or a render starts; read by the mixer and the note renderer while they run.
#pragma once

#include <cstdint>

#include "media/wave_format.h"

// The rate a zero sample rate stands for.
constexpr uint32_t kDefaultOutputRate = 48000;

// The format of rendered audio: 48000 Hz, 2 channels, 16-bit PCM.
// Interim: fixed at those values; setting it for a playback or a render comes with the render file.
extern WaveFormat OutputFormat;

// round(seconds x the output rate) samples, rounding by truncation of x + 0.5 toward zero.
int32_t SecondsToSamples(double seconds);

// Bytes of n stereo 16-bit blocks of the given length: n x SecondsToSamples(seconds) x 4.
int32_t SecondsToBufferBytes(int32_t n, double seconds);
