// Harmonic synthesis: one harmonic layer of a render body into the mixer's planar float buffers
// (16-bit units). Each frame is a sine of constant frequency and amplitude from the frame's stored phase
// pair under a triangular window two frames long, so neighbouring frames interpolate the amplitude;
// percussion frames are cut into rand-length pieces restarted at the stored phases (a noisy texture).
// The oscillator reads the 32768-entry sine table with a 32.32 fixed-point phase accumulator.
// Relies on document/ (body readers, sine table), render/mix_gains.h, document/tracks/pan_gains.h,
// render/output_format.h and render/playback_state.h. Writes only the given buffers: the playback
// thread under the render-cache lock, or export chunk tasks on their own bodies.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// The output sample at which a note's first frame begins: its placement start x rate, rounded to the
// nearest sample (halves up, on both sides of zero). Frame k of the note then spans the k-th frame step
// from there, as the analysis frame it was measured on spans [f x step, (f + 1) x step) of the input, with
// the frame's stored phase at its first sample; its window rises from half a frame before that. Playback
// and export both place notes by it, so an unedited note renders on the samples it was heard on.
int32_t DLNoteFirstFrameSample(const DLNote* note, double rate);

// Adds layer `pass` of every harmonic of the body that has more than pass layers into out (channels
// buffers of end - start samples, covering output samples [start, end)). noteStart: the output sample at
// which the note's first frame begins. halfSpf: half a frame in samples; spfS: the note's samples per
// frame. track: -1 = current, for the layer's levels and pan. Returns 1.
int32_t DLMixBodyLayer(float* const* out, const DLNoteData* body, int32_t track, int32_t start, int32_t end,
                       int32_t noteStart, uint32_t pass, uint32_t channels, int32_t halfSpf, int32_t spfS);

// Adds harmonic h, layer `layer` of the body into the segment [offset, offset + length) of buffers that
// hold output samples [start, end) (end includes a playback tail). The body's gain (DLNoteMixGain
// without bands) scales the amplitudes; trailing frames quieter than the threshold (0.01, or at playback
// 1.0 and 0.5 for percussion) are left out, and nothing is mixed when no frame is audible, the gain is 0
// or the harmonic has no such layer. The voice sounds round(render time offset x rate) samples later.
// playback: a playback block, whose first and last blocks get 10 ms edges.
void DLMixHarmonicLayer(float* const* out, const DLNoteData* body, uint32_t h, int32_t noteStart, int32_t track,
                        int32_t start, int32_t end, int32_t offset, int32_t length, uint32_t layer,
                        uint32_t channels, bool playback, int32_t halfSpf, int32_t spfS);

// The frame walk: frames [firstFrame, endFrame) (absolute frame indexes of the body) of harmonic h,
// layer `layer`, placed from buffer sample position + voiceOffset on, frame after frame by the body's
// frame durations. Frames whose window ends before the segment [offset, offset + length) are skipped and
// the walk ends at the first frame that starts after it. At playback the first block of a playback
// leaves out frames that start within its first 10 ms and the last block ends the walk at the first
// frame that ends within its last 10 ms of bufferLength. A frame without frequency is skipped. Each
// frame is mixed at its amplitude x DLNoteMixGain at its frequency, with its pan plus the layer and
// track pan offset.
void DLRenderHarmonicFrames(float* const* out, const DLNoteData* body, uint32_t h, int32_t track,
                            int32_t bufferLength, int32_t offset, int32_t length, uint32_t layer, uint32_t channels,
                            bool playback, int32_t halfSpf, int32_t spfS, int32_t firstFrame, int32_t endFrame,
                            int32_t position, int32_t voiceOffset);

// The oscillator: adds one frame of a partial that starts at buffer sample startPos and lasts count
// samples, rising over [startPos - count/2, startPos + count/2) and falling to 0 at
// startPos + count + count/2; only samples inside [0, bufferLength) are written. phases: radians at
// startPos for channel 0 and 1; pan: -32767 .. 32767 (a mono output, channels 1, gets channel 0 at gain
// 1.0); freq in Hz, amp in 16-bit units. Nothing unless freq > 0, amp != 0, count >= 2 and freq lies
// below half the output rate.
void DLAddPartialFrame(float* const* out, int32_t bufferLength, int32_t startPos, int32_t count, const double* phases,
                       int32_t pan, uint32_t channels, float freq, float amp);
