// The recognition steps that end a file fep: instrument recognition of the new notes, or clearing
// their layer assignment, and sorting the track's layers into stems. Run by the fepping task after
// the new notes are finalised. Fepping task; DLClearNoteLayers takes the edit lock, recognition brackets
// only its image refreshes with it (nothing else touches the notes while it runs).
#pragma once

#include <cstdint>

// Recognises the instrument (layer) of each note of the current track (recognition/
// instrument_recognition.h). assign = 1 prepares the default layers and matches twice; resolve = 1
// runs the neighbour and ambiguity stages. Returns 1.
uint32_t DLRecogniseInstruments(uint32_t assign, uint32_t resolve);

// Zeroes the layer candidate list of every note body of the current track, so every note lies on
// layer 0 with score 0. Takes the edit lock.
void DLClearNoteLayers();

// Sorts the layers of the track into the four stems.
// Interim: stem assignment is not built; the layers keep their stems.
void DLAssignStemsToLayers(int32_t track);
