// Read-only measurements of note bodies: the time step of a frame, summed harmonic amplitudes, the
// peak level near the onset and over a note group, the mean pan, loudness, the decibel conversion,
// and the track's frame/second and frequency/pitch conversions (all in double precision).
// Relies on document/notes/note_data.h, document/tracks/track_table.h, document/notes/note_group_tree.h and
// document/harmonics/loudness_tables.h. Changes nothing; callers that may race with edits hold the
// edit lock.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// Layer argument of the energy and loudness measurements meaning every layer.
constexpr uint32_t kEveryLayer = 0xFFFFFFFF;

// Seconds per frame at frame position `position` (frame - first): the step array's entry when the body
// has one (and the position lies inside it), else the body's time step; without a body, the current
// track's time step (0 when there is none).
float NoteDataFrameTimeStep(const DLNoteData* body, int32_t position);

// The sum of amplitudes at one frame (clamped into the body) over harmonics firstHarmonic ..
// min(endHarmonic, count) - 1 (endHarmonic 0 = all): every layer with kEveryLayer, else layer `layer`
// of each harmonic that has more than `layer` layers. harmonicSums (48 entries, or null) accumulate
// each harmonic's contribution at its index. 0 without a body, frames or harmonics taken.
float NoteDataHarmonicEnergy(const DLNoteData* body, int32_t frame, uint32_t layer, uint32_t firstHarmonic,
                             uint32_t endHarmonic, float* harmonicSums);

// The peak level near the onset, used as a note's volume and MIDI velocity: the largest sum of all
// layers of all harmonics (only harmonics whose harmonicMask entry is non-zero, when a mask of 48 is
// given) over the first n frames of the body, n being half a second of frames at `step` (0 = the body's
// own step) but at most two thirds of the range [firstFrame, endFrame) (-1 = the body's bounds), at
// least 1. A step of 0 puts no limit of its own on n. 0 for an empty range.
float NoteDataMeanValue(const DLNoteData* body, int32_t firstFrame, int32_t endFrame, const uint8_t* harmonicMask,
                        float step);

// NoteDataMeanValue with the body's own time step. note is not looked at.
float NoteDataVolumeLevel(const DLNoteData* body, const DLNote* note, int32_t firstFrame, int32_t endFrame,
                          const uint8_t* harmonicMask);

// Group id 0: the largest per-frame sum of all layers of all harmonics of the body. Otherwise the same
// over the bodies of the group's member notes on the track (-1 = current), the notes of nested groups
// included; body is not looked at. 0 for a bad track, an unknown group, no members or no frames.
float NoteGroupPeakLevel(const DLNoteData* body, uint32_t groupId, int32_t track);

// The amplitude-weighted mean pan over [firstFrame, endFrame) (-1 = the body's bounds; the range is
// held inside the body), each weight at least 0.001, clamped to +-32767 and rounded half away from
// zero. 0 for an empty range or a body without harmonics.
int32_t NoteDataMeanPan(const DLNoteData* body, int32_t firstFrame, int32_t endFrame);

// 20 log10(a / 32767) in double precision; -193 for a <= 0.
float AmplitudeToDecibels(float amplitude);

// frames x the track's time step (-1 = current); 0 for a track index outside the table.
double DLFramesToSeconds(uint32_t frames, int32_t track);

// The nearest frame of a time on the track (-1 = current): trunc((max(0, t) + step / 2) / step).
// 0 for a bad track or a time step of 0.
uint32_t DLSecondsToFrame(int32_t track, double seconds);

// Fractional pitch 12 log10(32 f / reference) / log10(2) + 9: 69 at the reference (440 for MIDI).
double DLFrequencyToPitch(double frequency, double reference);

// reference x 0.03125 x 2^((pitch - 9) / 12).
double DLPitchToFrequency(double pitch, double reference);

// At the frame clamped into the body, the sum over every harmonic (layer `layer`, or every layer with
// kEveryLayer) of LoudnessWeight(amplitude, that layer's frequency at the frame) for each non-zero
// amplitude. 0 without a body, frames or harmonics.
float NoteDataLoudnessAt(const DLNoteData* body, int32_t frame, uint32_t layer);

// amplitude x the loudness table's gain at row -d, d = trunc(decibels of the amplitude + 0.5) held in
// -90..0, and column trunc(frequency) held in 20..14999. 0 while the table is not built.
double LoudnessWeight(double amplitude, float frequency);

// The sum of layer `layer`'s amplitudes of every harmonic with more than `layer` layers over the frames
// max(fromFrame, first), then every stride-th frame, below toFrame when it lies before the body's end,
// else below end - 1. 0 without a body, with a stride of 0, without harmonics or for an empty range.
float NoteDataLayerEnergySpan(const DLNoteData* body, int32_t fromFrame, int32_t toFrame, uint32_t stride,
                              uint32_t layer);
