// A track's analysis parameters: the numbers every analysis stage relies on and the rules that fix
// them for a track before it is fepped, recorded into or loaded (frame size and time step by sample
// rate, the analysed frequency range, the band grid, the block and look-back lengths), the block sizes
// of the current track.
// The engine analyses one track at a time, so the globals are process-wide: written on the main thread
// before the analysis workers start and read by them without a lock. Relies on document/tracks/track_table.h
// (the track's analysis fields), document/view_ranges.h, document/selection/edit_mode.h and
// document/harmonics/frequency_limits.h (the view's ranges and the pitch-edit limits), document/analysis/input_activity.h,
// document/document_changes.h (what the view is told) and document/analysis/source_audio.h.
#pragma once

#include <cstdint>

#include "document/analysis/analysis_frames.h"

// Analysis mode words that DLBlockFramesForSpan reads: below 2, and the voice mode, use the short span.
constexpr uint32_t kAnalysisModeVoice = 0xFF00;
// The mode word most callers pass to DLTrackPrepareAnalysis (the long span).
constexpr uint32_t kAnalysisModeDefault = 0xFFFFFFFF;

// The globals the preparation sets (DLTargetFrameTime, DLLowestFrequency, DLHighestFrequency,
// DLBlockFrames, DLOverlapFrames) are document/analysis/analysis_frames.h's.

// Writes 1/64 s (0.015625) to *out; the first argument is not used. Callers pass &DLTargetFrameTime.
// Nothing for a null out.
void DLSetTargetFrameTime(uint32_t ignored, float* out);

// The frame size (samples of one analysis frame step) for a sample rate: with v = trunc(rate x
// DLTargetFrameTime) + 1 in single precision, 2 when v < 4, else the largest power of two not above v,
// at most 32768 (512 at 44100 and 48000 Hz, 1024 at 96000 Hz).
uint32_t DLFrameSizeForRate(uint32_t rate);

// Frames in one analysis block for a rate and frame size: the span is 0.25 s for a mode below 2 or
// kAnalysisModeVoice, else 0.5 s; the result is the smallest power of two (from 1) not below
// trunc(span / (frameSize / rate) + 0.5) in single precision (32 and 64 frames at 44100 Hz with 512).
// Also written to *out when out is not null. A rate of 0 gives 1.
uint32_t DLBlockFramesForSpan(uint32_t rate, uint32_t frameSize, uint32_t* out, uint32_t mode);

// The analysed frequency range at a sample rate: 21 Hz up to min(rate / 2, 24000) Hz, up to 22050 Hz
// for a rate of 0 (no track). What DLTrackSetFrequencyRange publishes and a run's record holds.
void DLAnalysedFrequencyRange(uint32_t rate, float* lowest, float* highest);

// Sets the analysed and displayed frequency limits for a track: DLLowestFrequency = 21,
// DLHighestFrequency from the track's rate (22050 without a track or rate), FullFreqRange = 21 up to
// the display top (20000 Hz in the unpitched edit mode, else 4434 Hz), and ViewFreqRange reset to the
// same (resetFlag != 0) or moved down so that its top is not above the display top; the pitch ranges
// follow. Acts only on the current track, or on any track (or none, -1) while no track is current;
// otherwise, a negative track included, nothing changes. Announces PitchColumnsStale (the view's
// pitch columns) when the track is the current one. Main thread.
void DLTrackSetFrequencyRange(int32_t track, uint32_t resetFlag);

// Fixes a track's analysis fields before it is analysed or loaded: sample rate (44100 when it is 0),
// start offset (the engine's source start offset), frame size and its second copy, time step, lowest and
// highest frequency, band origin and band step; and, unless live input is armed, DLBlockFrames and
// DLOverlapFrames for the given analysis mode (kAnalysisModeDefault for most callers). A track without
// frames also gets its frequency range set (DLTrackSetFrequencyRange with resetFlag) and, while a
// recording is under way, loses flag kTrackFlagCutClear and announces RecordingIntoEmptyTrack.
// track: -1 (or any negative) = current. Returns the frame size, or track unchanged (doing nothing)
// when it names no track. Main thread, while no analysis worker runs.
uint32_t DLTrackPrepareAnalysis(int32_t track, uint32_t resetFlag, uint32_t mode);

// Block sizes of the current track (0 without a current track). Samples: frame size x DLOverlapFrames
// or x DLBlockFrames; bytes: those samples x the bits per sample of the engine's source format / 8.
uint32_t DLOverlapSamples();
uint32_t DLBlockSamples();
uint32_t DLOverlapBytes();
uint32_t DLBlockBytes();
// Seconds of the look-back margin: frame size x DLOverlapFrames / rate in single precision.
float DLOverlapSeconds();
