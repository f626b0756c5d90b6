// Syncopation smoothing of the transcription engine: level by level, notes of one voice whose tick lies
// on an off-beat of the level move to the neighbouring stronger grid point, pulling along the notes of
// the voice that would otherwise end up too close to them. Works on the notation ticks DetectTuplets
// gave; the notes are kept in tick order. Writes ticks of notes of the current track; the caller holds
// the document's edit protection.
#pragma once

#include <cstdint>

// Shifts the off-beat notes of the staff and voice at the level (1 = the finest halving of a beat up
// to SubdivisionLevels of the beat): a note on an off-beat moves back or on by one unit of the level
// unless a later note follows within that unit or an earlier one lies close before it. endTicks holds
// one u32 per note and moves with the notes. Nothing for a level of 0 or above the beat's levels, or for
// a signature without ticks or beats.
void SmoothSyncopations(int32_t level, uint8_t staff, uint8_t voice, uint32_t* endTicks);

// Moves the notes of the staff and voice at note *noteIndex's tick by shift ticks (one unit back or
// on), then pulls along the next (moving back) or previous (moving on) note of the voice in the same
// bar that would start within a unit of the old tick, and so on; the notes are re-sorted by tick after
// each move. *noteIndex ends on the last moved note. track: -1 for the current track (the only one the
// engine works on). ticksPerBar and unit are in ticks.
void ShiftSyncopatedNote(int32_t track, uint8_t staff, uint8_t voice, uint32_t* noteIndex, int32_t shift,
                         uint32_t ticksPerBar, uint32_t unit, uint32_t* endTicks);
