// Teaching the timbre store from notes the user put on a layer, its undo buffer, and re-running
// recognition after teaching. Nothing in the application turns training on (TimbreTrainingEnabled is
// 0): the layer assignment reaches it only with a training index of 0 or more, which no caller passes;
// the generator of the shipped timbre data and the tests call it directly. Relies on
// recognition/timbre_store.h, timbre_description.h, timbre_store_match.h and training_hooks.h (the
// rendered copy, the document name). Main thread, never while recognition workers read the store.
#pragma once

#include <cstdint>

#include "document/tracks/timbre_training_switch.h"

struct DLNoteData;
struct TimbreStore;

// A teach adds descriptions only for windows the store matches below this score.
constexpr float kTeachNewDescriptionBelow = 0.93f;

// Teaches the store (the global one, recording its counts with TrainingUndoPush, when store is null)
// the timbre of one note body that starts at startTime (seconds) in the current document, at the
// confidence level (1..5; 0 keeps no copy of the note). The body's entry-0 layer id is the type taught;
// it is 0 only while the rendered copy is made. Windows of max(1, round(0.05 / step)) frames, halved
// while none could be built down to max(1, round(0.02 / step)), are described; each the store matches
// below 0.93 is added, all under one new group. A note taught before (same note, start time and
// document) only gets the new type and level. Adds at most one group; a full table ends the teach
// with a message, keeping what was added. Returns whether the store changed.
bool TimbreTeach(float startTime, DLNoteData* body, uint8_t level, TimbreStore* store);

// Records the store's counts (the global store when null) in its undo buffer, made on first use. A full
// buffer (2,048 entries) shows "Instrument training undo buffer full. Please save and restart Korvo."
// and records nothing; a store without an undo slot records nothing.
void TrainingUndoPush(TimbreStore* store);

// Undoes the last recorded teach of the store (the global store when null): the groups and
// descriptions added since are freed, recognition runs again and the note images are dropped. Nothing
// without a buffer; a beep with an empty one.
void TrainingUndo(TimbreStore* store);

// Writes the training data, only while TimbreTrainingEnabled is set: with a base name one file
// "<name>.idat" with the note bodies; without one, "idat_training" (with bodies) and then "idat"
// (without) in the shared folder (WriteTimbreTrainingFile).
void SaveTimbreTrainingData(const char16_t* baseName);

// Runs instrument recognition again over the current track inside the re-run bracket of
// training_hooks.h (progress overlay, voice setting 1024, layer render state reset); assign is handed to
// recognition as both its assign and resolve flags.
void DLRerunInstrumentRecognition(bool assign);
