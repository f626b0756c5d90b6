// Voice link costs of the transcription engine: how well a chord item would continue the previous note
// of a voice and lead into its next one (a small cost for a small step within a beat, kNoVoiceLink or
// above when no such note is near), the time tolerances that go with them, the test for a short
// neighbour at an item's boundary and the searches of a notes-after set by time and bar.
// Reads notes and bar lines of the current track; no state; the caller holds the document's edit
// protection. Times are f32 seconds on the notation time line.
#pragma once

#include <cstdint>

#include "notation/time_signature.h"
#include "notation/transcription/note_orders.h"
#include "notation/transcription/transcribe_options.h"
#include "platform/tolerance_float.h"

struct TrackNoteIndexSet;

// The cost of a step of d semitones (d >= 0): d / 24 within an octave, d / 12 beyond it.
float IntervalCost(int32_t d);

// |rounded pitch of note i of the current track - the item's average pitch|.
float NoteItemPitchDistance(const TrackNoteIndexSet* item, uint32_t noteIndex);
// |average pitch of a - average pitch of b|.
float ItemPitchDistance(const TrackNoteIndexSet* a, const TrackNoteIndexSet* b);

// The cost of the earlier note leading into the item: kNoVoiceLink when the gap between the note's end
// and the item's start (plus half a frame) is a beat or more, else IntervalCost of the pitch step.
// A bar length of 0 or less (a track without bar lines) links nothing.
float BackLinkCost(uint32_t noteIndex, const TrackNoteIndexSet* item, const TimeSig& timeSig, float barLength);
// The cost of the item leading into the later note: kNoVoiceLink when the gap is more than a beat.
float ForwardLinkCost(const TrackNoteIndexSet* item, uint32_t noteIndex, const TimeSig& timeSig, float barLength);

// The cost of giving the item `voice`, measured against the nearest earlier note of that voice that
// ends by the item's start (plus half a frame), looked up in `before` within 5 s. Voice 255 asks
// whether any lower-staff note ends there: 0 when one does, else kNoVoiceLink. small: the group and
// its extra items are fewer than 3. Two-staff lower voices with small set give 10001 for no link, and
// 10001 when the earlier note lies more than a fifth below the item.
float VoiceCostBefore(const NotesByEnd& before, const TrackNoteIndexSet* item, uint8_t voice,
                      ToleranceFloat barLength, const TimeSig& timeSig, const TranscribeOptions& options,
                      uint32_t small);
// The same forwards, against the next note of the voice in `after` that starts from the item's end
// (less half a frame), within 5 s. strict: a next note more than 7 semitones from the item is no link.
// The walk starts after the item's first note's place in the set, whether or not the note is in it.
float VoiceCostAfter(const NotesByStart& after, const TrackNoteIndexSet* item, uint8_t voice,
                     ToleranceFloat barLength, const TimeSig& timeSig, const TranscribeOptions& options,
                     uint32_t small, uint32_t strict);

// Four tolerances (seconds) for a bar of barLength under the current track's time signature (track 0
// when there is none): out[0] half of out[1]; out[1] a quarter of a beat of the numerator (halved in
// simple metre); out[2] a sixth (compound) or quarter of a counted beat; out[3] two thirds of a
// numerator beat (halved in simple metre). All 0 for a numerator of 0.
void TranscribeTolerances(float out[4], float barLength);

// Whether a short visible note of the track lies so close to one of the item's boundaries (measured
// against note k0) that the boundary is doubtful. tol as from TranscribeTolerances.
bool ShortNeighbourNear(uint32_t track, const float tol[4], const TrackNoteIndexSet* item, uint32_t k0);

// The first position in [first, last) of a notes-after set whose note's notation start is not below
// `time` by more than 0.0001 s (binary search: the range is in start order).
NotesByStart::const_iterator NoteLowerBoundByStart(ToleranceFloat time, NotesByStart::const_iterator first,
                                                   NotesByStart::const_iterator last);
// NoteLowerBoundByStart over the whole set for the start of bar `bar`, and for its closing line.
NotesByStart::const_iterator FirstNoteFromBarStart(uint32_t bar, const NotesByStart& after);
NotesByStart::const_iterator FirstNoteFromBarLine(uint32_t bar, const NotesByStart& after);
