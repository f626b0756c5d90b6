// Practice clips: the take a note-on starts while no live recording runs. Main thread.
#pragma once

#include <cstdint>

struct InputDevice;

// Raised while a practice take records (the busy check reads it).
// Interim: practice takes are not built, so it stays false.
extern bool PracticeTakeRecording;

// Whether the note-on that called may go on (negative: drop it).
// Interim: practice takes are not built; every such note is dropped (-1).
int32_t DLRecordPracticeClip(InputDevice* device);
