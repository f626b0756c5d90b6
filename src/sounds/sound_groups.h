// Cleaning the note groups of a sound's track: nested-group members dropped, the first pitched member
// moved to the front (it stands for the group when the sound is played) and the others ordered by
// strength, strongest first. Relies on document/ (groups, notes) and the FepList (storage/) to find and
// load a FepCut's track. Main thread, with the edit lock held by the caller for loaded documents.
#pragma once

#include <cstdint>

// Cleans the groups of the track of FepCut cut of FepList entry fep, in list order: members negative as
// signed 32-bit values (nested groups) are removed; groups of two or more members get their first
// pitched member (body without the bits 0x8080) at the front, the later ones shifted up, and the members
// after the front (from the first one when none is pitched) sorted by descending strength (the note's
// volume) with bubble passes; a changed group's cached loudness and reference frequency are cleared.
// True when anything changed; false also for a bad index or unloaded cut.
bool DLNormaliseSoundGroups(int32_t fep, int32_t cut);

// DLNormaliseSoundGroups after loading the FepCut's Fep when its track is not loaded; false when that
// gives no track.
bool DLNormaliseSoundGroupsLoaded(int32_t fep, int32_t cut);
