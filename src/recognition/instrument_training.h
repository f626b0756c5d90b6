// Teaching the timbre store from notes the user put on a layer, and re-running recognition after
// teaching. Nothing in the application turns training on: the layer assignment reaches it only with a
// training index of 0 or more, which no caller passes. Relies on recognition/timbre_store.h.
// Main thread.
#pragma once

#include <cstdint>

struct DLNoteData;

// Teaches the store the timbre of one note body that starts at startTime (seconds) with the confidence
// level (1..5). Returns whether something was taught.
// Interim: teaching is not built yet; nothing is taught and false is returned.
bool TimbreTeach(float startTime, const DLNoteData* body, uint8_t level);

// Runs instrument recognition again over the current track with a progress display; assign is handed
// to recognition as its assign flag.
// Interim: recognition is not built yet; nothing runs.
void DLRerunInstrumentRecognition(bool assign);
