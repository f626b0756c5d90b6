// Melodic phrases of a track and the links between notes, phrases and chord candidates: runs of notes
// that follow each other closely in pitch and time, kept in the phrase table (document/notes/note_chord_groups.h);
// which candidates and which phrase hold a note; and selecting the notes of a note's chord or phrase.
// Reads the track's notes as the last edit left them (main thread); the selection is changed on the main
// thread like every selection command.
#pragma once

#include <cstdint>
#include <vector>

#include "document/notes/note_chord_groups.h"

// Notes shorter than this take no part in a phrase (seconds).
constexpr float kPhraseShortestNote = 0.1f;
// A note that starts more than this after the phrase's last note ends begins a new phrase (seconds).
constexpr float kPhraseLongestGap = 0.4f;
// A note may start this share of the phrase's last note before that note ends (legato); notes that start
// earlier sound with it rather than after it.
constexpr float kPhraseLegato = 0.25f;
// A step of more than this many semitones from the phrase's last note begins a new phrase.
constexpr int32_t kPhraseLargestStep = 7;
// Candidates looked at on either side of a note's place in the chord-group table.
constexpr uint32_t kPhraseCandidateSearch = 16;

// The phrases of list 0 of the track: its visible, pitched notes of at least 0.1 s taken in order of their
// end times (start times on a tie), each joining the open phrase whose last note it follows (starting
// no earlier than a quarter of that note's length before its end and at most 0.4 s after it) with the
// smallest step, up to 7 semitones, else opening a phrase; a phrase closes at 256 notes. Phrases with
// more than two pitch classes are kept, in the order they were opened.
std::vector<NotePhrase> BuildNotePhrases(int32_t track);

// The candidates of the chord-group table that hold note (an index of list 0 of the current track),
// looked for among the 16 candidates on either side of the last one starting before the note ends;
// at most 32 written to groups (indexes into the table). Returns how many.
uint32_t ChordGroupsOfNote(uint32_t note, uint32_t* groups);
// The index in the phrase table of the phrase holding note; -1 when none does.
int32_t PhraseOfNote(uint32_t note);

// Adds to the selection the notes of the first candidate holding note (phrase false) or of its phrase
// (phrase true). Returns how many notes it added; 0 when nothing holds the note.
uint32_t SelectChordOrPhraseOfNote(uint32_t note, bool phrase);
