// The 10 ms live-input tick that the live-input timer runs on the main thread: the recorded input's
// level meter, and while a live recording runs the controllers' MPE state once a second, the timed
// stop (live notes held more than 4 s past it are finished by force), the live notes released since
// the last tick (changed ones rendered again and handed to the mixer), the extent the recording reached
// (the notes the recorded audio added are put in order while no live note is held), and the end of the
// recording when it was asked; once the recorded audio has been fepped to its end, the drum separation
// of what it recorded and the live-input state back to idle. Never re-entered. Main thread; the
// live-note table and the armed track's notes change under the edit lock.
#pragma once

// The metronome row of the Layers panel shows the count-in's progress while a live recording runs.
void DLLiveInputTick();
