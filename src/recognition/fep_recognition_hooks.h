// The recognition steps that end a file fep: instrument recognition of the new notes, or clearing
// their layer assignment, and sorting the track's layers into stems. Run by the fepping task after
// the new notes are finalised. Fepping task; take the edit lock themselves where they change notes.
#pragma once

#include <cstdint>

// Recognises the instrument (layer) of each new note of the current track. Returns 1 when done.
// Interim: the timbre matching is not built; no note is given a layer.
uint32_t DLRecogniseInstruments(uint32_t firstSwitch, uint32_t secondSwitch);

// Zeroes the layer candidate list of every note body of the current track, so every note lies on
// layer 0 with score 0. Takes the edit lock.
void DLClearNoteLayers();

// Sorts the layers of the track into the four stems.
// Interim: stem assignment is not built; the layers keep their stems.
void DLAssignStemsToLayers(int32_t track);
