// Editing runs of analysis frames ("slices") inside one note's body: removing and inserting whole
// frames with the note's times following, the scripting API's slice insert, delete, silence and
// reverse, the harmonic masks and band silencing that frequency cuts use, cropping a copied note to a
// set's range and trimming silent ends. Slices are frames counted from the body's first frame; one
// slice lasts the note's time step.
// Relies on document/notes/note_data.h, document/harmonics/harmonic_layout.h, document/analysis/frame_ranges.h,
// document/notes/note_access.h, document/notes/body_from_summary.h and the time-effect service of
// document/selection/range_edit_hooks.h.
// Main thread; every operation expects its caller to hold the edit lock.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;
struct NoteSet;

// Removes round(amount / step) whole frames from the note's body: from the end with atEnd, else from
// frame round(offset / step) on (the frames after them move to the front). The note's times follow:
// removing from the very start (not atEnd, the first frame, fewer than all frames) moves start,
// placement start and sorted start later by amount and puts the source start at source end -
// (length - amount) / stretch ratio; otherwise end, placement end and sorted end move earlier by amount
// and the source end becomes source start + (length - amount) / stretch ratio. The time effects are
// applied again. Returns the frames removed; 0 when nothing was done (no body, an amount under half a
// frame, an offset past the frames or too few frames after it); never fails, since shrinking keeps the
// body's stores. track: -1 = current.
int32_t NoteRemoveFrames(DLNote* note, bool atEnd, int32_t track, float offsetSeconds, float amountSeconds);

// Inserts n = round(amount / step) frames at frame p = round(offset / step) (0 with atStart); an offset
// past the end inserts the p - frames missing frames as well, so m = n + (p - frames) frames go in at
// the end. New frames are silent, with the fundamental of the nearest earlier frame that has one (else
// pitchHz, else 261.62558 Hz), model harmonic frequencies and phases continued from the frame before.
// Times move by m x step: earlier at the start (start, placement start, sorted start, source start),
// else later at the end. The part's frequency and pitch are refreshed and the time effects applied again.
// Returns m; 0 when nothing was done; -1 when the body cannot be grown, and the note is then exactly as
// it was (times, frames and samples). track: -1 = current.
int32_t NoteInsertFrames(DLNote* note, bool atStart, int32_t track, float offsetSeconds, float amountSeconds,
                         float pitchHz);

// Sets every layer's amplitude to 0 in slices [first, first + count) of the harmonics the mask selects
// (H bytes, non-zero = selected; null = all). Nothing else changes. Nothing for an invalid track, a
// note without body, count < 1 or a body without harmonics.
void SliceRangeSilence(DLNote* note, int32_t first, int32_t count, const uint8_t* mask, int32_t track);

// Whether the mask selects every harmonic of the note's body: true with no mask or no harmonics, false
// for an invalid track or a note without body.
bool HarmonicMaskCoversAll(const DLNote* note, const uint8_t* mask, int32_t track);

// Whether any amplitude of harmonics 0 .. k - 1 (every layer and frame) is non-zero.
bool NoteDataHarmonicsBelowAudible(const DLNoteData* body, uint32_t k);
// Whether any amplitude of harmonics k .. H - 1 is non-zero.
bool NoteDataHarmonicsFromAudible(const DLNoteData* body, uint32_t k);
// Every amplitude of harmonic h (all layers, all frames) becomes 0; nothing for h not below H.
void NoteDataSilenceHarmonic(DLNoteData* body, uint32_t h);

// The spacing of the body's harmonics at its first frame (harmonic 1 less harmonic 0, both positive),
// else the track's bin width (also when that difference is not above 0). track: -1 = current.
float NoteHarmonicSpacing(const DLNoteData* body, int32_t track);

// Crops a copied note to the set's range: round((set start - start) / step) slices off the start and
// round((end - set end) / step) off the end; with a frequency band (upper above 0) the harmonics wholly
// outside [lower, upper] are silenced (no half-spacing margin at the edges). Returns whether frames
// were removed; false for an empty set, a set without range or a note without body.
bool NoteCropToSet(DLNote* note, const NoteSet* set, int32_t track);

// Removes the trailing frames whose energy over every harmonic is 0, then the leading ones. Returns
// the result of the last removal (0 when nothing was removed).
int32_t NoteTrimSilentEnds(DLNote* note, int32_t track);

// Reverses slices [first, first + count) (count < 0: to the end) of note noteIndex: fundamental and
// formant, and for the harmonics the mask selects (null = all) each layer's amplitude and pan, plus the
// frequency of a pitched body or the phase of a percussion body. The part's frequency and pitch are
// refreshed and the phases rebuilt against the body as it was (NoteLinkPhases). Nothing for a note
// without body or when the copy of the body cannot be made.
void NoteReverseSlices(uint32_t noteIndex, int32_t first, int32_t count, const uint8_t* mask, int32_t track);
