// Setting an effect's values on a note's body: a constant edit of the body's entry of the key, or a
// new entry over a time span. Relies on render/effects/effect_list.h, effect_list_append.h and
// effect_key.h. Takes no lock: callers changing notes of open documents hold the edit lock.
#pragma once

#include "render/effects/effect_entry.h"

struct DLNote;

// Sets the values (one per value slot of the key's type; EffectValueUnset leaves a slot) on the note's
// body. An existing entry of the key takes the first as its current and base constant; otherwise a new
// entry is appended (EffectListAppend, with clamp) over [start, end) seconds, or the note's own start
// and end when end is negative. False when the note or its body is missing, when the effect does not
// act on a percussion body (the body's entry of the key is then removed), or when the append fails.
// Interim: an edit sets the first value as given; later slots, removeWhenNeutral, relative values wait.
bool DLNoteEffectsEdit(DLNote* note, EffectKey key, bool removeWhenNeutral, bool clamp, bool absolute,
                       float* values, float start, float end);
