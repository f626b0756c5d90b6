// Chords for the notation: TrackNoteIndexSet, an ordered set of note indexes of one track with the
// chord's common time span and average pitch, whose operations write the notation fields of every
// member at once (assignment bytes, chord head and link, end time), and the match scores that compare
// the notation times of notes and notation elements. Relies on document/tracks/track_table.h and
// document/notes/note_record.h. Main thread (the notation layout); no locks of its own.
#pragma once

#include <cstdint>
#include <vector>

// The notation fields of DLNote these sets write: notation start and end are sortedStart and
// sortedEnd, the assignment byte is voice (the voice the transcription gives the note) and the second
// one staff, the chord head is notationLink and the chord link word notationCountB, the first
// notation list's count notationCountA.
constexpr uint8_t kNotationUnassigned = 254;       // assignment byte of a note no voice took
constexpr uint32_t kChordLinkHead = 0;             // chord link word of a chord's first note
constexpr uint32_t kChordLinkMember = 0xFFFFFFFF;  // chord link word of the other notes

// One chord of notes sounding together, built for one notation pass and dropped afterwards.
struct TrackNoteIndexSet {
    uint32_t track;                 // the track whose list 0 the members index
    float latestStart;              // seconds: the largest notation start among the members
    float earliestEnd;              // seconds: the smallest notation end among the members
    uint32_t averagePitch;          // MIDI number: the members' rounded pitches averaged, 0.5 rounding up
    std::vector<uint32_t> members;  // note indexes, ascending, no duplicates
};

// An empty set for the track.
void TrackNoteIndexSetInit(TrackNoteIndexSet* set, uint32_t track);

// Adds note i: links it into the chord (the smallest member is the head, with its own index as chord
// head and link 0; the others name the head with link 0xFFFFFFFF), inserts it and recomputes the
// latest start, earliest end and average pitch. Returns the member count (unchanged for a duplicate,
// an index outside the track's list or a bad track).
uint32_t TrackNoteIndexSetAdd(TrackNoteIndexSet* set, uint32_t noteIndex);

// Every member's assignment byte becomes value; with clearSecond the second byte becomes 0 too.
void TrackNoteIndexSetSetState(TrackNoteIndexSet* set, uint8_t value, uint32_t clearSecond);
// Every member's second assignment byte becomes value.
void TrackNoteIndexSetSetSecond(TrackNoteIndexSet* set, uint8_t value);
// Every member back to unassigned: assignment 254, second byte 0, chord link 0, first notation list
// count 0.
void TrackNoteIndexSetReset(TrackNoteIndexSet* set);
// Every member's notation end becomes time (seconds), and so does the set's earliest end.
void TrackNoteIndexSetSetEnd(TrackNoteIndexSet* set, float time);
// The member with the highest rounded pitch (the first such one) and the one with the lowest (the last
// such one), pitches read from the current track and compared as 8-bit values. Both untouched for an
// empty set.
void TrackNoteIndexSetPitchExtremes(const TrackNoteIndexSet* set, uint32_t* highest, uint32_t* lowest);

// Read-only views of a set. Start, end and duration in seconds; the pitch is the average pitch as a
// byte; the first note is the smallest member (0xFFFFFFFF for an empty set); the voice and staff are
// the voice and staff bytes of that note (254 and 0 for an empty set or a bad track or index).
float TrackNoteIndexSetStart(const TrackNoteIndexSet* set);
float TrackNoteIndexSetEnd(const TrackNoteIndexSet* set);
float TrackNoteIndexSetDuration(const TrackNoteIndexSet* set);
uint8_t TrackNoteIndexSetPitch(const TrackNoteIndexSet* set);
uint32_t TrackNoteIndexSetFirstNote(const TrackNoteIndexSet* set);
uint32_t TrackNoteIndexSetCount(const TrackNoteIndexSet* set);
uint8_t TrackNoteIndexSetVoice(const TrackNoteIndexSet* set);
uint8_t TrackNoteIndexSetStaff(const TrackNoteIndexSet* set);

// Sort orders: by latest start, then the member sequences from the lowest index (a prefix first); by
// earliest end descending, then the member sequences from the highest index down (larger index first;
// the sequence that ends first comes first).
bool TrackNoteIndexSetLessByStart(const TrackNoteIndexSet& a, const TrackNoteIndexSet& b);
bool TrackNoteIndexSetGreaterByEnd(const TrackNoteIndexSet& a, const TrackNoteIndexSet& b);

// How well two notation time spans agree: the distances below the first threshold (close) and below
// the second (near, which counts the close ones too), and their sum.
struct NoteMatchScore {
    uint32_t close;
    uint32_t near;
    float total;  // seconds
};

// Scores notes a and b of the track (-1 = current) by their notation starts and ends against
// thresholds[0] and thresholds[1] (seconds). A score of 0, 0, 0 for a bad track or index.
void NoteMatchScoreToNote(NoteMatchScore* score, int32_t track, const float thresholds[2], uint32_t a, uint32_t b);
// The same for a notation element spanning [elementStart, elementEnd] against note i, with the end
// distance weighed by 0.25 before it is added and counted.
void NoteMatchScoreToElement(NoteMatchScore* score, int32_t track, const float thresholds[2], float elementStart,
                             float elementEnd, uint32_t noteIndex);
// Whether a is the better match: more close, then more near, then the smaller total.
bool NoteMatchScoreBetter(const NoteMatchScore& a, const NoteMatchScore& b);
