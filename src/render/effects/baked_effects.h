// What a bake leaves of a body's own effect list: the entries it has made part of the body's data go,
// the others keep their current values as their base values. Relies on the effect list
// (document/effects/effect_list.h) and the effect class tests (effect_class_tests.h). Takes no lock: the
// caller owns the body or holds the edit lock.
#pragma once

struct DLNoteData;

// Drops from the body's own list the entries a bake has made part of its data: each entry for which
// DLEffectChangesNoteData holds is released and removed (later entries move up); every other entry
// keeps its place and takes its current values as its base values. Then the body's per-frame duration
// array is freed (the next re-timing makes it again). Null is allowed.
void DLDropBakedEffects(DLNoteData* body);
