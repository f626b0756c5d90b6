// The entries and the delay that make one voice of an added-sound effect (Harmony, Reverb, Delay,
// Chord) out of a note's render body: its pitch offset, its level and, for echoes and arpeggiated chord
// voices, how much later than the note it sounds. The entries are appended for one render and removed
// by the renderer before it returns. Relies on render/effects/ (envelope evaluation, effect lists, the
// render-time hooks), document/timing/chord_track.h, render/bar_tables.h and document/tracks/track_table.h.
// Main thread or a render task, on a render body the caller owns for the call.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;

// With E1, E2 the voice effect's values at the note's placement start:
// - Harmony: a Shift Pitch entry for the voice, a Level entry when E2 is not 0, and a scale-correction
//   entry when E1 rounds to 3 and the track's chord track has a chord for the note's layer at its start;
// - Reverb and Delay: the voice's delay is the echo delay scaled by the render body's mean frame duration
//   over its time step; a Level entry for the voice when that delay is above 0;
// - Chord: a Shift Pitch entry for the voice; with k = E2 rounded (1 .. 6) the voice sounds
//   (voice + 1) x bar / (numerator x 2^(6 - k)) later, bar being the length of the bar at the note's middle.
// Other types add nothing. When the list has no room for the entries, none is added.
void RenderAddVoiceEntries(DLNoteData* renderBody, const DLNoteData* source, const DLNote* note, int32_t track,
                           const EffectEntry* voiceEffect, uint8_t voiceIndex, float voiceParameter);
