// The unpitched buffer: one float audio buffer per output channel over a range of the current track's
// analysis frames, into which the percussion notes of the range and the sound of pitched notes are
// rendered so that the range's percussion notes can be measured again from it. Owns the buffers and
// their frame globals (kept from one set-up to the next). Relies on the note list, the note bodies and
// the analysis services of document/tracks/unpitched_buffer_hooks.h. Main thread, under the edit lock.
#pragma once

#include <cstdint>

#include "document/notes/note_data.h"

struct UndoChangeSet;

// One channel slot's buffer: samples per frame x (UnpitchedBufferEnd - UnpitchedBufferFirst) floats,
// null when none. With three slots (stereo) slots 1 and 2 hold left and right; slot 0 holds none.
struct UnpitchedBufferSlot {
    float* samples;
};
constexpr uint32_t kUnpitchedSlots = 3;
extern UnpitchedBufferSlot UnpitchedBuffers[kUnpitchedSlots];

// The frames the buffers cover (sample s of frame f lies at (f - first) x samples per frame + s) and
// the frames whose percussion notes are measured again; -1 when none.
extern int32_t UnpitchedBufferFirst;
extern int32_t UnpitchedBufferEnd;
extern int32_t UnpitchedRangeFirst;
extern int32_t UnpitchedRangeEnd;

// Samples each slot's buffer holds (0 when none).
uint32_t UnpitchedBufferLength();

// Frees the old buffers, sets the frame range of [start, end) seconds (widened by a frame each side,
// or in the reverse direction by the lowest frequency's analysis window), makes zeroed buffers and
// renders the visible percussion notes of the range into them. 1 on success; 0 when Escape (the
// cancel key) was held, when the buffers cannot be made, or while a fep's analysis runs (nothing is
// set up then: the engine's run tables belong to that run).
int32_t UnpitchedBufferSetup(bool reverse, double start, double end);

// UnpitchedBufferSetup over note `index`'s placement times.
int32_t UnpitchedSetupForNote(uint32_t index, bool reverse);

// Renders the last `layers` layers of every harmonic of note `index` (current track) into the buffers
// and, for a pitched note, takes them out of the note (its silent layers and empty harmonics go). With
// a negative count it runs the other way: every harmonic (48 of them) gets one new layer, measured from
// the buffers frame by frame (UnpitchedMeasureNoteFrame) and subtracted from them. 1 always.
int32_t UnpitchedTransferNote(uint32_t index, int32_t layers);

// The set-up over note `index`, its transfer and the update of its range; no command calls it.
// 0 when the set-up was cancelled or refused (a fep's analysis runs), else the update's result.
int32_t UnpitchedTransferOneNote(uint32_t index, int32_t layers);

// Writes into the last newLayers[k] layers of each harmonic k of note `index`, at track frame `frame`,
// the partial measured in the buffers near the layer's expected frequency (the harmonic model, or layer
// 0's frequency for a later layer): candidates 26 Hz apart within half the fundamental less 13 Hz and
// within the expected frequencies of the frames 0.05 s around; the loudest wins (silence leaves 0s).
// 0 when the note has no body or the frame lies outside it, else 1.
int32_t UnpitchedMeasureNoteFrame(uint32_t index, int32_t frame, const uint8_t newLayers[kMaxHarmonics]);

// The index span of the visible percussion notes of the current track that overlap frames
// [firstFrame, endFrame): *firstIndex = the note count and *lastIndex = 0 when none.
void UnpitchedPercussionRange(int32_t firstFrame, int32_t endFrame, uint32_t* firstIndex, uint32_t* lastIndex);

// Measures the percussion notes of the range again from the buffers, frame by frame and class by class
// of the engine's percussion classes: each band's amplitude, phase pair and pan is written into the
// class's note at that frame (the note whose pitch is the class's first band frequency); a frame without
// one gets a new note of the class running to the next note of the class or the range end. 0 when the
// range or the buffers are unset, else 1. Escape stops it after the current frame.
int32_t UnpitchedUpdate();

// Moves the selected pitched notes of the current track into the buffer and measures the range's
// percussion notes again, in one undo step (`changes`, or one made from the selection, plus the range's
// percussion notes). The range is the edit's time range (NoteEditRange). layers: 255 for every layer.
// Escape stops the set-up (nothing moves) or the transfer (the update is then skipped). False, with
// nothing done (no undo step stored, no note moved), while a fep's analysis runs; true otherwise.
bool UnpitchedTransferSelection(int32_t layers, UndoChangeSet* changes);
