// quendal.Bar's methods and attributes: one bar of a Fep's track, which scripts read, renumber, delete,
// move, copy, stretch, reverse, play, mix notes into, map the beats of and ask the beat grid of; and
// the making of the bars a Bar or BarRange names past the Fep's end (trimmed again after the script
// call). The record slots live with the other Fep-owned types (fep_note_bar_types.cpp). Main thread,
// inside a script call holding the interpreter lock.
#pragma once

#include "script_api/script_object_records.h"

// The most bars a Fep holds, and the longest a Fep may become through a bar operation (seconds).
constexpr int32_t kScriptMostBars = 3072;
constexpr double kScriptLongestFep = 360000.0;

// Records the Fep's (or FepCut's) bar count as its script bar baseline when none is recorded in this
// script call, so that the bars scripts add past the notes are removed again when the call ends.
void ScriptRecordBarBaseline(const FepObject* fep);

// Makes bars up to index (inclusive) exist in the Fep's track inside the script edit guard; false with
// the guard's error, or RuntimeError `failure` (recurrence suffix) when the bars cannot be made.
bool ScriptMakeBarsExist(const FepObject* fep, uint32_t index, const char* failure);

extern PyMethodDef BarMethods[];
extern PyGetSetDef BarAttributes[];
