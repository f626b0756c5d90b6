// Live recording into input layers: the interface's input-layer mode, arming the current track and its
// input layers, the start with a count-in of whole bars, the stop and the end of a live recording (a
// play-along take is not kept), the timed stop that ends a recording by itself, and the count-in's
// metronome timing. The record command of the transport and of the Layers panel reaches it through
// DLRecordInputLayers. Relies on audio_io/playback/ (transport), audio_io/input_layers/ (devices, live
// notes), document/ (tracks, bars, notes, layers) and sounds/ (layer sounds). Main thread; the armed
// track's notes and the live-note table change under the edit lock.
#pragma once

#include <atomic>
#include <cstdint>

struct DLLayer;
struct DLTrack;
struct InputDevice;

// The recording started while playback already ran: its notes are dropped when it ends.
extern uint8_t PlayingAlong;
// The tick ends the live recording (DLFinishInputLayers).
extern uint8_t FinishRequested;
// The armed track's note count when the live recording started; -1 none.
extern int32_t FirstLiveNoteIndex;
// Work left for the live-input tick: layers to refresh from this time, an extent to reach; -1 none.
extern float PendingLayerRefreshTime;
extern float PendingExtentEnd;
// The track whose drums are separated once the capture has ended; -1 none. The capture asks for the
// separation when it ends (any thread); the tick then runs it on the notes from DrumSeparationFirstNote.
extern int32_t DrumSeparationTrack;
extern std::atomic<uint8_t> DrumSeparationRequested;
extern uint32_t DrumSeparationFirstNote;
// The interface's input-layer mode (0 or 1) and its keep flag.
extern uint8_t InputLayerMode;
extern uint8_t InputLayerModeKeep;
// The metronome of a live recording: seconds between clicks and the length of one click (set by
// DLCountIn).
extern float MetronomeClickInterval;
extern float MetronomeClickLength;

// Whether the layer is a drums layer (id 32, or named "Drums"): recorded as "Drums / Unpitched", its
// separated drums go to the Kick and Percussion layers.
bool DLIsDrumsLayer(const DLLayer& layer);

// Switches input-layer mode. On: the keep flag becomes keep and MIDI learn is turned off. Off: refused
// while a live recording runs, and without keep while the keep flag is set (with keep the flag is set
// and the mode goes off). The current track gets its input flag (kTrackFlagWordInput) when the mode goes
// on and loses it when the mode goes off. Nothing when the mode is already so; after a change the input,
// Sounds and side panels are refreshed.
void DLSetInputLayerMode(bool on, bool keep);

// The lead-in (seconds) before a live recording from start on the armed (else current) track: whole
// bars of about two seconds, none without bar lines or inside the loop while looping. Also sets the
// metronome's click interval (a bar over its beats; 6, 9 and 12 beats count in threes) and length.
float DLCountIn(float start);

// Arms the current track: a running preview is stopped instead (0). Under the edit lock: the note
// selection and every device's "played" flag are cleared; a track without layers gets one, bound to the
// selected device when no layer is selected; each input layer bound to an audio input makes that the
// recorded input, one bound to a MIDI device gets the device's default key settings and a sound, an
// unbound one its best sound; the changed flags are cleared. Input-layer mode goes on and the devices are
// bound (DLSyncInputDeviceLayers). 0 without a current track or when no layer can be made.
int32_t DLArmInputLayers();

// Starts the live recording on the current track: an undo step, the live-note table emptied (one block
// of records), the armed track and its first live note index set, the live effect records emptied, the
// click notes freed; when nothing plays, playback from the pointer to the end of the Fep's range (else
// the track's end) after the count-in. The MIDI devices' MPE state is reset and an audio input being
// recorded from starts capturing (DLAddDrumLayers). Returns whether the live-note table could be had.
int32_t DLStartInputLayerRecording();

// Starts capturing the audio input device into its input layer of the current track, when it is the
// recorded input (or none is set) and no capture runs: the device becomes the recorded input, the
// analysis mode comes from its Fepper setting (the layer's, else the master entry's), the armed track
// is kept for the drum separation, and with "Drums / Unpitched" on the drums input layer (id 32 or
// named "Drums") the missing Kick (31) and Percussion (33) layers are added with a status text. The
// capture starts at the playback time while a live recording runs, else only when the pointer is not
// at 0. 1 when it started.
int32_t DLAddDrumLayers(InputDevice* device);

// The current track, loading the current Fep first when it is not; null without one.
DLTrack* DLCurrentTrackLoaded();

// The record command in input-layer mode: a running live recording stops (at once without a timed stop,
// else finished); a running capture is finished; otherwise the Layers panel's Master row is marked, the
// inputs are armed and a live recording starts. 1 when it acted.
int32_t DLRecordInputLayers();

// Stops the live recording: nothing (0) unless one runs. With stopCapture a running capture is stopped.
// With movePointer the pointer moves to the play position (when stopPlayback and the position lies past
// the start and lead-in), the finish is requested and playback is stopped (moving the pointer when
// stopPlayback); without it only the finish is requested. Returns 1.
int32_t DLStopInputLayers(int32_t movePointer, int32_t stopCapture, int32_t stopPlayback);

// Ends the live recording: every live note finished, a play-along take's notes deleted, the armed track
// cleared, the current track's notes sorted, input-layer mode off and the click notes freed.
void DLFinishInputLayers();

// Finishes every live note of the track at the present playback time and empties the live-note table.
// Returns whether there were any.
bool DLFinishLiveNotes(int32_t track);

// When a live recording runs: stops it and, on the main task, finishes it.
void DLStopInputLayersIfActive();
