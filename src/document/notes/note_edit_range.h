// The time range a command on the selection acts on: the selected notes' span, the selected bar
// lines' span, or the selection's time range, with the kind of range found; and the span of the
// selected bar lines. Relies on document/notes/note_set.h, document/timing/bar_lines.h and the bar lines the user
// picked (document/selection/bar_selection.h); whether an effect node is being edited is the caller's to say. Main
// thread.
#pragma once

#include <cstdint>

struct NoteSet;

// Kinds of edit range that NoteEditRange answers.
constexpr uint32_t kEditRangeNone = 0;
constexpr uint32_t kEditRangeTime = 1;          // a time range without selected notes
constexpr uint32_t kEditRangeNotes = 2;         // selected notes or selected bar lines
constexpr uint32_t kEditRangeEffectNode = 3;    // an effect envelope node is being edited

// Finds the edit range of set (null = the selection): *start and *end in seconds, -1 when there is
// none. In order: when the caller's view is editing an effect envelope node (effectNodeEdited),
// kEditRangeEffectNode;
// a set with notes gives the earliest placement start and latest placement end of its notes on its
// target track (start stays -1 when that end is negative) and kEditRangeNotes; selected bar lines give
// the times of the lowest and highest of them and kEditRangeNotes; a set whose end is >= 0 gives its
// own start and end and kEditRangeTime; else kEditRangeNone. Changes nothing. Main thread.
uint32_t NoteEditRange(float* start, float* end, bool effectNodeEdited, const NoteSet* set);

// The lowest and highest selected bar-line index into *lowest and *highest (both 0 when none is
// selected).
void BarSelectionExtent(uint32_t* lowest, uint32_t* highest);
