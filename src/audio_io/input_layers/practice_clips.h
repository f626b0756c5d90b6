// Practice clips: the take a note-on starts while no live recording runs and the application is active.
// Over a running playback the take plays along on the current track (its notes go when it ends); with
// nothing playing it is kept: each take goes into a new bar at the end of the current Fep's "Practice
// Clips" FepCut (made on the first take), marked with the local time, and plays that FepCut from there.
// A take ends by itself 1.5 beats after the last note. Relies on audio_io/input_layers/ (live recording,
// devices), document/ (FepCuts, bars, markers, layers), the transport and the shell's active flag. Main
// thread; the take's state is set under the edit lock.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct InputDevice;

// Bit of a FepCut's flags word: the FepCut that keeps the practice takes.
constexpr uint16_t kFepCutPracticeClips = 0x80;

// Raised while a kept practice take records (the busy check reads it); lowered when the take ends.
extern bool PracticeTakeRecording;

// Starts a take for the device's note-on: 1 when the note may go on into it, -1 when it is dropped
// (the application is not active, no current Fep or track, no layer can be made, the FepCut cannot be
// added, or playback has no time).
int32_t DLRecordPracticeClip(InputDevice* device);

// The marker text of a take started at that moment: the local time as "%T - %b %d".
std::u16string PracticeTakeMarkerText(std::time_t when);
