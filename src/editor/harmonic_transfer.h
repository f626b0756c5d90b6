// Harmonic transfer between notes: moving harmonic energy between a note and the note whose pitch
// stands in the transfer's ratio to it (for example the octave above that is really its harmonics).
// Holds the mode switch and amount steps over HarmonicTransfer (harmonic_transfer_state.h), the
// search for partner and duplicate notes in the current track, the transposed copy of a note and the
// preview attenuation. Relies on the note list and bodies, the editor's edit mode, the drag snapshot and
// the spectrum shaping (through document/harmonics/harmonic_transfer_hooks.h) and engine/analysis/ (the frequency
// range and phase continuity).
// Main thread; routines that change notes are called with the edit lock held.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// At most this many duplicates are collected for one note.
constexpr uint32_t kMaxTransferDuplicates = 600;

// The ratio of the transfer: amount + 1 for a positive amount, 1 / (1 - amount) for a negative one,
// 1 for none.
float HarmonicTransferFactor();

// n > 0: enters the transfer between pitched notes with amount 0 (a fresh run unless already in it)
// and refreshes with a zero step; n < 0: enters the transfer with unpitched material with amount 0;
// n = 0: nothing. The last step is cleared.
void HarmonicTransferSetMode(int32_t n);

// Steps the amount by n (by n x 0.5 inside the band between the first whole steps each way), enters
// the transfer between pitched notes and retakes the drag snapshot (amount and mode are reset when
// that fails); a positive amount raises the preview flag. In the unpitched edit mode, step 64 ends
// the transfer instead.
void HarmonicTransferStepAmount(int32_t n);

// The first and last note indexes of the current track that can overlap note n: visible pitched
// notes back to 30 s before its start and forward to its end.
void NoteTransferWindow(uint32_t n, uint32_t* lo, uint32_t* hi);

// Whether a distance d (Hz) from target frequency f is close enough to count as the same pitch:
// d >= 0 and d < max(6, f / 17.317154) (about a semitone above 104 Hz).
bool TransferPitchMatches(float d, float f);

// The note of window [lo, hi] whose fundamental at track frame `frame` lies closest to note n's
// fundamental x the factor, when TransferPitchMatches accepts it: its body, with its index in *partner
// and its body frame in *partnerFrame; null when none.
DLNoteData* FindTransferPartner(uint32_t n, int32_t frame, uint32_t lo, uint32_t hi, uint32_t* partner,
                                int32_t* partnerFrame);

// Collects into `out` (room for kMaxTransferDuplicates) the window's notes that overlap n and match n's
// fundamental x the factor at every frame they share with it; returns how many.
uint32_t CollectTransferDuplicates(uint32_t n, uint32_t* out);

// When note n has duplicates (CollectTransferDuplicates), lengthens them so that together they cover
// it: frames go in front of the first when it starts more than a frame after n, and after each one that
// leaves a gap of more than a frame before the next (or before n's end). The new frames take n's
// fundamental and formant there x the factor, with harmonic-model frequencies. 1 when n has
// duplicates, else 0.
int32_t CoverNoteWithPartners(uint32_t n);

// Whether note n has a partner (FindTransferPartner) at every frame of its body.
bool NoteHasPartnerEveryFrame(uint32_t n);

// Transposes a note and its body by the factor: the part's frequency and pitch, every frame's
// fundamental (held to the analysis's fundamental limits) and formant; unless keepHarmonics, harmonic m
// of the new body takes the layers of the old harmonic m x r upwards (m / r downwards, r = 1 + |amount|)
// where that is a whole number within 0.01, and the others stay empty. 1, or 0 when the body cannot be
// rebuilt.
int32_t TransposeNoteForTransfer(DLNote* note, DLNoteData* body, bool keepHarmonics);

// With a positive whole amount, the preview flag raised and `flag` 0: lowers by 20 dB every sample of
// the harmonics that a note amount + 1 times higher shares with the body (indexes amount, 2 amount + 1,
// 3 amount + 2, ... below its harmonic count). Otherwise nothing.
void PreviewAttenuateTransferHarmonics(DLNoteData* body, int32_t flag);

// The layer of harmonic k of `body` whose phases at body position t - 1 are both continued by `pair`
// at position t (frequency f, amplitude a); kLayerFailure when none (or t is the first position).
uint32_t FindPhaseContinuingLayer(const DLNoteData* body, uint32_t k, int32_t t, uint32_t pair, float f, float a);

// Moves harmonic amplitude between note n (current track) and its partners frame by frame, in the
// pitched transfer. *value (v) sets how far: 1 moves what stands out of the lower note's envelope at the
// upper note's harmonics, above 1 everything of the lower note there, below 0 everything of the upper
// note there; direction > 0 only moves upwards, < 0 only downwards. With `preview` nothing changes and
// *value becomes the fraction already moved (from 1.0). Partners left silent in the applying pass are
// deleted when the direction's sign differs from the amount's, else trimmed; n loses its silent layers.
void TransferNoteHarmonics(uint32_t n, float* value, bool preview, int32_t direction);
