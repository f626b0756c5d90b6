// The single pitch of a note as the rest of the system sees it (MIDI and vocal-synthesiser export,
// key estimation, note labels, the formant pitch of scripts): a robust weighted mean of the body's
// per-frame fundamental that leaves out the onset and release, flattens vibrato and discards glides
// into the note. The estimate works on a private copy of the body, so the document never changes.
// Relies on document/notes/note_data.h, document/notes/note_body_measurements.h, document/tracks/track_table.h,
// document/tracks/track_bin_width.h and document/notes/note_frame_pitch.h. Callers hold the edit lock
// or own the body.
#pragma once

#include <cstdint>

struct DLNoteData;

// Bits of the per-frame mask of one estimate.
constexpr uint8_t kPitchMaskGlide = 0x01;      // frame excluded: part of a glide
constexpr uint8_t kPitchMaskLongGlide = 0x02;  // the glide lasts more than 0.2 s
constexpr uint8_t kPitchMaskVibrato = 0x04;    // fundamental flattened as a vibrato frame

// Most half-cycle records one vibrato run keeps before it flattens what it has.
constexpr uint32_t kMaxVibratoHalfCycles = 1024;

// The pitch (fractional MIDI number) of the body over [firstFrame, endFrame) (-1 = the body's bounds),
// sampling every stride-th frame (stride 0 counts as 1), of the fundamental or, with useFormant, of the
// formant. track: -1 = current, for the time step and bin width. 0 for a bad track or when the body
// cannot be copied; 69 (440 Hz) when no usable frame remains.
float NoteDataPitchStatistics(const DLNoteData* body, uint32_t stride, int32_t firstFrame, int32_t endFrame,
                              bool useFormant, int32_t track);

// The same estimate as a frequency in Hz; 0 when the estimate gives 0 (bad track, no copy).
float NoteDataMeanFrequency(const DLNoteData* body, uint32_t stride, int32_t firstFrame, int32_t endFrame,
                            bool useFormant, int32_t track);

// Flattens the vibrato cycles of the working copy's fundamental to their centre (harmonics following)
// and marks them with kPitchMaskVibrato. weights: one per sampled frame (frames first, first + stride,
// ...), each at least 1; mask: one byte per frame of the copy.
void NoteDataFlattenVibrato(DLNoteData* copy, const float* weights, uint8_t* mask, uint32_t stride, int32_t track);

// Walks the working copy backwards and flattens glides into a stable part that follows them to that
// part's mean (harmonics following), marking them with kPitchMaskGlide (and kPitchMaskLongGlide when
// longer than 0.2 s). Arguments as for NoteDataFlattenVibrato.
void NoteDataMarkGlides(DLNoteData* copy, const float* weights, uint8_t* mask, uint32_t stride, int32_t track);
