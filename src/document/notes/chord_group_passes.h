// The harmony analysis of a track that fills the chord-group table (document/notes/note_chord_groups.h): chord
// candidates of notes sounding together, the members that clash dropped, each candidate's kind,
// inversion and root, its degree in the key around it scored against the key's own chords, and the
// common progressions and cadences found in the run of degrees. Reads the track's notes as the last edit
// left them (main thread, like the other readers of a settled track); the key comes from
// EstimateKeyInRange (document/timing/scale_change.h).
#pragma once

#include <cstdint>
#include <vector>

#include "document/notes/note_chord_groups.h"

// NoteChordGroup::resultA bits.
constexpr uint8_t kChordFitsKey = 1;       // the degree and kind make one of the local key's own chords
constexpr uint8_t kChordClashTrimmed = 2;  // the clash pass dropped members
// NoteChordGroup::resultB bits.
constexpr uint8_t kChordInProgression = 1;  // part of a common progression or cadence

// Notes shorter than this take no part in a candidate (seconds).
constexpr float kChordShortestNote = 0.2f;

// The candidates the notes of list 0 of the track (by index, in the list's start order) start: each
// eligible note (visible, pitched, not left out of chord grouping, at least 0.2 s) is cut into 1, 2, 4,
// 8 and 16 equal segments, stopping before a segment would be shorter than 0.2 s and after the first
// cut whose segments are shorter than 0.4 s, each cut also shifted by half a segment; a segment takes
// the note and the eligible notes from 32 indexes before it on that overlap it by at least 0.66 of the
// shorter of the two, cover at least 0.75 of it, overlap it by at least 0.1 s and whose volumes are at
// most 4 times apart (up to 32 members). A candidate with 3 or 4 pitch classes stays unless its members
// are among those of an earlier one; it takes the place of an earlier one whose members are all among
// its own. Appends to *groups; each new candidate has its pitch-class mask and no kind yet.
void FindChordCandidates(int32_t track, const std::vector<uint32_t>& notes, std::vector<NoteChordGroup>* groups);

// Drops the members that clash (1, 2, 6, 10 or 11 semitones between pitch classes) with at least two
// other members; marks kChordClashTrimmed and recomputes the mask when it drops any.
void DropClashingMembers(int32_t track, NoteChordGroup* group);

// Sets the kind, inversion and root of the candidate from its mask.
void IdentifyChordGroup(NoteChordGroup* group);

// The key around the candidate: EstimateKeyInRange over its time range widened by 15 s on each side.
// Returns the tonic pitch class; *major is 1 for a major key.
int32_t EstimateKeyAroundChordGroup(const NoteChordGroup& group, uint32_t* major);

// The degree of a root in a key: the root's pitch class above the tonic; -1 without a root.
int32_t ChordDegree(int32_t root, int32_t tonic);
// True when a chord of the kind on the degree is one of the key's own: in a major key I, ii, iii, IV, V,
// vi and vii dim; in a minor key i, ii dim, III, iv, v or V, VI, VII and vii dim. Sevenths count by their
// triad.
bool ChordFitsKey(int32_t degree, uint8_t kind, bool major);

// Fills each candidate's key, its nine progression entries (the candidates around it in start order,
// its own among them) and kChordFitsKey. The table is in start order.
void ScoreChordDegrees(std::vector<NoteChordGroup>* groups);

// Marks kChordInProgression on the candidates that make up a common progression in the run of degrees
// (candidates without a degree are passed over, a repeated degree counts once): in either mode 0-5-7-5,
// 0-5-0-7, 0-5-7 and 0-7-5; in major keys 0-5-2-7-0, 4-9-2-7-0, 0-9-5-7-0, 0-9-5-7, 0-5-9-7, 0-7-9-5,
// 0-9-2-7, 0-4-5-0, 0-2-7 and 0-11-5; in minor keys 0-8-5-10-0 and 0-10-8-7. The table is in start order
// with its degrees scored.
void MarkChordProgressions(std::vector<NoteChordGroup>* groups);

// Rebuilds the chord-group table of the current track: the candidates of all its notes, clashes dropped,
// identified, ordered by start time, their degrees scored and the progressions marked. Empty without a
// current track.
void AnalyseChordGroups();
