// The 10 ms live-input tick that the live-input timer runs on the main thread: the recorded input's
// level meter, and while a live recording runs the controllers' MPE state once a second, the timed
// stop (live notes held more than 4 s past it are finished by force), the live notes released since
// the last tick, the extent the recording reached, and the end of the recording when it was asked.
// Never re-entered. Main thread; the live-note table changes under the edit lock.
#pragma once

// The metronome row of the Layers panel shows the count-in's progress while a live recording runs.
// Interim: changed live notes are not rendered again for the mixer and the drum separation after a
// capture is not run.
void DLLiveInputTick();
