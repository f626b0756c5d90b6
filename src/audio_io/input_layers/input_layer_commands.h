// The record and stop commands of live input into layers, and the timed stop that ends a live
// recording by itself. Main thread.
#pragma once

#include <cstdint>

// Playback time in seconds after which the live recording stops once no live note is held; 0 none.
// Interim: a plain value until live input records into layers.
extern float TimedStop;

// Ends live input into layers; with keepSelection the time selection stays, with finish the notes
// are finished. Arguments as the callers pass them (1, 1, 0 or 1, 1, 1).
// Interim: live input into layers is not built; nothing is running to stop.
void DLStopInputLayers(int32_t playAlong, int32_t keepSelection, int32_t finish);

// The record command in input-layer mode; 1 when it acted.
// Interim: live input into layers is not built; nothing starts.
int32_t DLRecordInputLayers();
