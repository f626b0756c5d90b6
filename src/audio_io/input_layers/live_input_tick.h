// The 10 ms live-input tick that the live-input timer runs on the main thread: the recorded input's
// level meter, and while a live recording runs the controllers' MPE state once a second, the timed
// stop (live notes held more than 4 s past it are finished by force), the live notes released since
// the last tick (changed ones rendered again and handed to the mixer), the extent the recording reached,
// and the end of the recording when it was asked; after a capture into the input layers, the drum
// separation of what it recorded. Never re-entered. Main thread; the live-note table changes under the
// edit lock.
#pragma once

// The metronome row of the Layers panel shows the count-in's progress while a live recording runs.
void DLLiveInputTick();
