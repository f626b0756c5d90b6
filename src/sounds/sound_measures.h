// Measures of sounds and notes that the sample playback places and scales sounds by: a sound note
// set's reference frequency, the strongest frequency of unpitched notes, the loudness of a note body
// or of a sound's notes (the largest mean over 0.15 s windows of the summed amplitude per frame).
// Relies on document/ (note sets, bodies) and engine/analysis/strongest_layer_frequency.h.
// Takes no lock; callers hold a render lock or the edit lock that keeps the notes in place.
#pragma once

#include <cstdint>

struct DLNoteData;
struct NoteSet;
struct SoundSource;

// Lowest and highest pitch (MIDI) an unpitched sound's strongest frequency is placed at.
constexpr float kSoundReferenceLowestPitch = 25.0f;
constexpr float kSoundReferenceHighestPitch = 96.0f;

// Hz the notes of the set sound at: 0 when two or more are pitched (each then keeps its own); with one,
// the frequency of the pitch of the first note that is pitched or has no body; with none, the set's
// strongest frequency held to pitches 25 .. 96 (0 when that is 0). 0 for a null set or a bad track.
float DLSoundReferenceFrequency(const NoteSet* set);

// The strongest layer's first-frame frequency (Hz) over the unpitched notes of the set (0 when none).
float DLNoteSetStrongestFrequency(const NoteSet* set);
// The same over every note of the track's list 0; 0 for a bad track or no unpitched note.
float DLTrackStrongestFrequency(int32_t track);

// Loudness of a body: per-frame sums, every stride frames, of the amplitudes of each harmonic's first
// min(body layers, layerCounts[h]) layers (layerCounts: 48 entries), averaged over windows of
// max(stride, round(0.15 s / time step)) frames; the largest mean. 0 for a body without frames.
float DLNoteBodyLoudness(const DLNoteData* body, const uint8_t* layerCounts, int32_t stride);

// Loudness of a source's notes over its span [firstFrame, lastFrame): every note of the set adds all its
// amplitudes at its own frames shifted into the span; windows of max(1, round(0.15 s / step)) frames.
float DLSoundSetLoudness(const SoundSource* source);
