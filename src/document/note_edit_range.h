// The time range a command on the selection acts on: the selected notes' span, the selected bar
// lines' span, or the selection's time range, with the kind of range found. Relies on
// document/note_set.h. Main thread.
#pragma once

#include <cstdint>

struct NoteSet;

// Kinds of edit range that NoteEditRange answers.
constexpr uint32_t kEditRangeNone = 0;
constexpr uint32_t kEditRangeTime = 1;          // a time range without selected notes
constexpr uint32_t kEditRangeNotes = 2;         // selected notes or selected bar lines
constexpr uint32_t kEditRangeEffectNode = 3;    // an effect envelope node is being edited

// Finds the edit range of set (null = the selection): *start and *end in seconds, both -1 when there
// is none; checkEffectNode asks first whether an effect envelope node is being edited. Returns the
// kind above. Changes nothing. Main thread.
// Interim: the editor's selection rules are not built yet, so there is never an edit range: -1, -1
// and kEditRangeNone.
uint32_t NoteEditRange(float* start, float* end, bool checkEffectNode, const NoteSet* set);
