// The recognition steps that end a file fep: instrument recognition of the new notes, or clearing
// their layer assignment, and sorting the track's layers into stems. Run by the fepping task after
// the new notes are finalised. Fepping task; DLClearNoteLayers takes the edit lock, recognition brackets
// only its image refreshes with it (nothing else touches the notes while it runs).
#pragma once

#include <cstdint>

// The default bar lines a fep may set instead of detecting them (DLDefaultBarLines).
#include "recognition/bar_detection.h"

// Recognises the instrument (layer) of each note of the current track (recognition/
// instrument_recognition.h). assign = 1 prepares the default layers and matches twice; resolve = 1
// runs the neighbour and ambiguity stages. Returns 1.
uint32_t DLRecogniseInstruments(uint32_t assign, uint32_t resolve);

// Zeroes the layer candidate list of every note body of the current track, so every note lies on
// layer 0 with score 0. Takes the edit lock.
void DLClearNoteLayers();

// Resets the track's (-1 = current) stems and sorts its layers into them (recognition/track_stems.h).
void DLAssignStemsToLayers(int32_t track);
