// Making sure a note's body has a harmonic a script names (a harmonic list of a slice range, a Harmonic
// of a multiple the body lacks); built with the Harmonic type (harmonic_type.cpp). Main thread,
// interpreter lock held; the body grows under the edit lock the script edit guard takes.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// Makes sure the validated note's body has harmonic (0-based, below 48), adding the missing harmonics
// through the script edit guard; the named one gets at least one layer. The body's shape is recorded so
// that the tidy at the end of the script call may drop harmonics left without layers. True, or false
// with the guard's error or "Could not access Harmonic multiple due to a memory allocation problem".
bool EnsureNoteHarmonic(NoteObject* note, uint32_t harmonic);
