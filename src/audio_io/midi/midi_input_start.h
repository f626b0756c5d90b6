// Starting and stopping MIDI input: the process's MIDI client ("MIDI Echo"), the main controller, the
// table of the system's MIDI sources, the time MIDI input started, the 10 ms live-input timer (4661)
// and the watch on the source list that stands for the system's added and removed notifications.
// Relies on audio_io/midi/ and audio_io/input_layers/input_devices.h. Main thread.
#pragma once

#include <cstdint>

class MIDILivePortCntrl;

constexpr uint32_t kMidiSourceCapacity = 256;
constexpr uint32_t kLiveInputTimerId = 4661;

// The system's MIDI sources as last read: count, unique ids and names (255 units and a zero each).
struct MidiSourceList {
    uint32_t count = 0;
    uint32_t uniqueIds[kMidiSourceCapacity] = {};
    char16_t names[kMidiSourceCapacity][256] = {};
};
extern MidiSourceList MidiSourceTable;

// 1/100 s time (GetTime100ths) at which MIDI input first started; -1 before.
extern int32_t MidiStartTime;

// The main controller once made (by DLMidiStart or MainMidiController), else null.
extern MIDILivePortCntrl* MidiMainController;

// Starts MIDI input once: the client, the main controller and its port, MidiStartTime, the source
// list and the live-input timer. 1 when the main controller's port cannot be made (the live-input timer
// is started all the same), else 0.
int32_t DLMidiStart();
// Frees the main controller and the device controllers and kills the live-input timer.
void DLMidiStop();
// Creates the client when there is none.
void DLCreateMidiClient();
// The system's notification: 2 (added) and 3 (removed) refresh the sources and the recording
// devices; others are ignored.
void OnMidiNotification(uint32_t messageId);
// Re-reads the source list through the main controller and matches the input devices with it.
void DLRefreshMidiSources();
// Compares the system's source list with the last one read and sends notification 2 when it changed.
// Called once a second by the live-input timer and after each sound device event.
void DLPollMidiSources();
// Installs the repeating 10 ms live-input timer.
void DLStartLiveInputTimer();
