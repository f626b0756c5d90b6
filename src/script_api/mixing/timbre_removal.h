// Timbre removal, the engine behind the scripts' remove_timbre on a slice range: learns the timbre of a
// source note (the relative levels of its harmonics in its steady windows) and takes it out of a frame
// range of a destination note as far as it fits under the destination's levels, or with "remove other"
// keeps only what the timbre explains. Amplitudes are only ever lowered; what is taken can be collected
// in a remove-to note. Levels are summed layer amplitudes A as A^0.6020599913. Frames are indexes from
// each body's first frame, as in script_api/mixing/note_mixing.h. Relies on document/selection/script_note_edits.h and
// script_api/mixing/note_mix_bodies.h. Main thread, inside a script call under the edit lock (asserted).
#pragma once

#include <cstdint>
#include <memory>

struct DLNote;
struct DLNoteData;

// Results of DLRemoveTimbre.
constexpr int kTimbreDone = 0;
constexpr int kTimbreMissing = -1;          // the track is not loaded, or the note or its body is missing
constexpr int kTimbreEmptyRange = -2;       // nothing done
constexpr int kTimbreSourceUnusable = -3;   // no source body, a bad source track, or a range outside it
constexpr int kTimbreKindsDiffer = -4;      // percussion against harmonic (source or remove-to note)
constexpr int kTimbreNoMemory = -5;         // a table or copy could not be made; nothing changed
constexpr int kTimbreRemoveToFailed = -8;   // the remove-to note has no body or could not be grown

// A level table: F rows (the body's frames) of 48 levels, row f column h at [f x 48 + h].
using NoteLevelTable = std::unique_ptr<float[]>;

// The level table of a body: for each frame and each harmonic below its harmonic count, (sum of the
// harmonic's layer amplitudes)^0.6020599913; other columns 0. Null when memory fails.
NoteLevelTable DLNoteLevelTable(const DLNoteData* body);

// The mean of column h of the table over the window of `length` frames around centre (from centre +
// trunc((1 - length) / 2)), frames outside the body counting as missing but the sum still divided by
// length.
double DLTimbreWindowLevel(const float* table, int32_t centre, uint32_t h, const DLNoteData* body, int32_t length);

// The sum of DLTimbreWindowLevel over the harmonics below the body's harmonic count the mask takes
// (null = all).
double DLTimbreWindowTotal(const float* table, int32_t centre, const DLNoteData* body, const uint8_t* mask,
                           int32_t length);

// Lowers the body's amplitudes over frames [first, end) toward the target levels: for each harmonic the
// mask takes (null = all) with layers, q = ((1 - w) A + w T) / A with A its summed amplitude, T the
// target^1.6609640475208238 and w the fade weight of the fade frames (1 when both are 0); each layer
// amplitude a becomes trunc(q a + 0.5) only when that is lower, and then a remove-to body (or null)
// gains the difference at the same harmonic, layer and frame when it has them and its mask (null =
// all) takes the harmonic, held to 65535.
void DLApplyTimbreLevels(DLNoteData* body, const float* targets, const uint8_t* mask, int32_t first, int32_t end,
                         DLNoteData* removeTo, const uint8_t* removeToMask, int32_t fadeInFrames, int32_t fadeOutFrames);

// Learns the timbre of every frame of the source note (track sourceTrack; the source range serves only
// to check that it overlaps the source body) and takes it out of frames [first, end) of the note (track,
// -1 = current), through the harmonics both masks take (48 bytes each, null or one that takes every
// harmonic = all). removeOther keeps only what the timbre explains. removeToNote (or null) collects what
// is taken, under its mask. volume: dB (0 = unchanged); fadeIn, fadeOut: seconds. The range is held
// inside the destination body. Returns a result above; every failure leaves the destination and the
// remove-to note as they were, except a failed growth of the remove-to body (-8). Writes the
// destination's amplitudes and the remove-to body, and marks them for re-rendering.
int DLRemoveTimbre(int32_t track, DLNote* note, int32_t first, int32_t end, const uint8_t* mask, int32_t sourceTrack,
                   const DLNote* sourceNote, int32_t sourceFirst, int32_t sourceEnd, const uint8_t* sourceMask,
                   bool removeOther, DLNote* removeToNote, const uint8_t* removeToMask, float volume, float fadeIn,
                   float fadeOut);
