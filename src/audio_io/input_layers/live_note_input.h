// Live note, controller and MPE input: what a connected MIDI device (or the on-screen keyboard, with no
// device) does to the input layers of the armed track. A note-on makes a sound note in each input layer
// that plays for the device, controllers move the stored positions of the device and drive the effects
// of the held notes and of the layers and the interface targets learnt on them, a note-off finishes the
// notes. Relies on audio_io/input_layers/ (devices, live notes), sounds/ (sound notes), render/effects/
// and the transport's time. Main thread; the edit lock around every change of notes and live notes.
#pragma once

#include <cstdint>

#include "audio_io/input_layers/input_devices.h"

struct DLLayer;
struct DLNote;

// Times of 10737418 s or more stand for "no time".
constexpr float kNoInputTime = 10737418.0f;

// Dimension of a controller: 124 pitch bend (0), 120 and 123 pressure (1), 74 timbre (2), others 3.
uint32_t DLExpressionDimension(uint32_t controller);

// A key goes down on device (null: the on-screen keyboard). True when the note was taken.
bool DLInputNoteOn(InputDevice* device, uint32_t key, uint32_t velocity, uint32_t channel, uint32_t zone,
                   float time);
// A key goes up. True when the release was taken.
bool DLInputNoteOff(InputDevice* device, uint32_t key, uint32_t channel, uint32_t zone, float time);
// A control of kind 10 (poly pressure), 12 (program), 13 (channel pressure), 14 (pitch bend) or 15
// (velocity); master is the zone master's value going along with a member's (-1 none), key -1 none.
bool DLInputControl(InputDevice* device, uint32_t kind, int32_t value, int32_t master, int32_t key,
                    uint32_t channel, uint32_t zone, uint32_t role, float time);
// A controller 0..119 with its value of bits 7 or 14.
bool DLInputController(InputDevice* device, uint32_t controller, int32_t value, int32_t master, uint32_t bits,
                       uint32_t channel, uint32_t zone, uint32_t role, float time);
// Data entry of a registered parameter: only clamps the time and pushes the timed stop.
bool DLInputDataEntry(InputDevice* device, uint32_t number, uint32_t rpn, int32_t value, uint32_t channel,
                      uint32_t zone, uint32_t role, float time);

// Applies a controller's stored position (with value >= 0 mixed with it) to one live note or, with -1,
// to the layers, and drives the interface targets learnt on it. reset: a position reset, which presses
// no button. False when nothing applies (no device, controller >= 128, gate off).
bool DLApplyController(float time, InputDevice* device, int32_t liveNote, uint32_t controller, uint32_t channel,
                       int32_t value, bool layers, bool reset);
// Gives a new live note every controller position of the device that is off its rest value.
void DLApplyControllerPositions(float time, InputDevice* device, uint32_t channel, int32_t liveNote);

// The value a controller at fraction f (0..1) gives an effect of that type before key-setting scaling:
// Shift Pitch (15) (f - 0.5) x 786432 / 40, Level (6) 10 + 33.21928 x log10(0.981547 f + 0.018453)
// (the logarithm counting 0 for an argument not above 0); other types the palette slider's value at f.
float DLControllerEffectValue(uint64_t effectKey, float fraction, uint8_t option);
// Scales a value v of a controller of dimension 0..2 by the key settings of the device for the layer
// (its entry's settings, else the master entry's; MPE or standard by the device's mode).
int32_t DLScaleByKeySettings(const InputDevice* device, uint16_t layerId, uint32_t dimension, int32_t v);

// Replaces a time later than the playback time + 0.1 s, or of 10737418 s or more, by the playback
// time; false when that is still 10737418 s or more (nothing plays).
bool DLClampInputTime(float* time);
// A time past the loop end of a live recording wrapped back into the loop (with a note: its script
// start plus the time since its analysed start).
float DLLoopWrapTime(const DLNote* note, float time);
// Moves the timed stop of a live recording to 1.5 beats after time (or after the playback time).
void DLPushTimedStop(float time);
// Whether input-layer recording runs (a track is armed).
bool DLLiveRecordingActive();

// The first live note of the track, layer, device, key and channel that is not released, or -1.
int32_t DLFindLiveNote(uint16_t layerId, const InputDevice* device, uint32_t key, uint32_t channel, int32_t track);
// The layer of the current track that takes the device's notes; null when the track has no layers.
DLLayer* DLInputLayerOfDevice(const InputDevice* device);
// Removes a live note (or, when it must still be rendered, marks it released for the tick).
void DLReleaseLiveNote(uint16_t layerId, const InputDevice* device, uint32_t key, uint32_t channel, int32_t track);
// Finishes a live note at time: kept (true) or deleted with its live note, *index moving back by one.
bool DLFinishLiveNote(float time, int32_t* index, bool recording, int32_t track);
// Copies the instrument type's default key settings into the device's master entry and its entry for
// the layer when that has none.
void DLDefaultKeySettings(InputDevice* device, uint16_t layerId);
