// Practice clips: the take a note-on starts while no live recording runs and the application is active.
// Over a running playback the take plays along on the current track (its notes go when it ends); it
// ends by itself 1.5 beats after the last note. Relies on audio_io/input_layers/ (live recording,
// devices) and the shell's active flag. Main thread; the take's state is set under the edit lock.
#pragma once

#include <cstdint>

struct InputDevice;

// Raised while a practice take is kept in the "Practice Clips" FepCut (the busy check reads it).
// Interim: takes are not kept in a FepCut yet, so it stays false.
extern bool PracticeTakeRecording;

// Starts a take for the device's note-on: 1 when the note may go on into it, -1 when it is dropped
// (the application is not active, nothing plays, no layer takes the device or playback has no time).
// Interim: with nothing playing no take starts (the "Practice Clips" FepCut is not made).
int32_t DLRecordPracticeClip(InputDevice* device);
