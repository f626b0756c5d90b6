// The live notes of input-layer recording: one record per note being played into an input layer, the
// flag that tells the live-input tick something changed, the rest positions of controllers, and the
// selection of input devices. The table is guarded by EditMutex (callers hold the edit lock).
// Relies on audio_io/input_layers/input_devices.h. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "audio_io/input_layers/input_devices.h"

struct DLNoteData;

// One note being played live.
struct DLLiveNote {
    uint32_t noteIndex = 0;  // in the track's first note list
    uint32_t track = 0;
    uint16_t layerId = 0;
    InputSource device;      // kind 2 for the on-screen keyboard
    uint8_t key = 0;
    uint8_t channel = 0;
    uint32_t zone = 0;       // MPE zone, 0 outside MPE mode
    uint16_t positions[3] = {8192, 0, 64};  // pitch bend, pressure, timbre
    uint8_t changed = 0;     // must be rendered again
    uint8_t released = 0;    // removed at the next tick
    uint8_t effectsRecorded = 0;     // live effect changes were recorded on its note
    DLNoteData* rendered = nullptr;  // rendered block waiting to be handed to the mixer; owned
};

// Records the table gets when a live recording starts, and by which it grows.
constexpr uint32_t kLiveNoteBlock = 512;

// The live notes; their capacity is whole blocks of kLiveNoteBlock records.
extern std::vector<DLLiveNote> DLLiveNoteTable;
// A live note was created, changed or released since the last tick.
extern uint8_t LiveNotesChanged;

// Empties the table, freeing the rendered blocks still waiting; with allocate it then holds room for
// one block of records (false when that room cannot be had), else its memory is given back. Caller
// holds the edit lock.
bool DLLiveNoteTableReset(bool allocate);
// Frees the rendered block of a live note still waiting for the mixer.
void DLLiveNoteFreeBlock(DLLiveNote* live);
// Removes live note index (its waiting block freed); later records move down.
void DLLiveNoteRemove(uint32_t index);

// Appends a live note with positions at rest and flags clear, growing the table by a block when it is
// full; returns its index, or -1 when the table cannot grow. Caller holds the edit lock.
int32_t DLAddLiveNote(uint16_t layerId, const InputSource* device, uint8_t key, uint8_t channel, uint32_t zone,
                      uint32_t noteIndex, uint32_t track);

// The rest position of a controller: 64 for 74, 8192 for 124 (pitch bend), 0 for every other.
uint16_t DLControllerRestValue(uint32_t controller);

// Selects the device as an input: with alone every device that is not the same input (InputSourceEquals)
// loses flag 0x2; the same inputs get it. Then the input, side and Sounds panels are refreshed. Nothing
// for null.
void DLSelectInputDevice(InputDevice* device, bool alone);
