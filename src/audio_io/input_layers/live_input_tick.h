// The 10 ms live-input tick that the live-input timer runs on the main thread. Main thread.
#pragma once

// Feeds the recorded input's level meter while a capture runs.
// Interim: the re-rendering and finishing of live notes, the timed stop and the count-in display of
// input-layer recording are not built.
void DLLiveInputTick();
