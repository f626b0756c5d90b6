// Operations on the layers of a track (the DLLayer record is in document/tracks/layer_record.h): the lookups
// and state tests every subsystem calls (by id, mute, solo, selection), releasing a layer's effect
// lists, setting up the metronome layer, the current track's derived solo state, and whether two notes
// share a layer. Relies on document/tracks/track_table.h for the track's layer table. Changes on the main
// thread; the lookups and tests are also called without locks by the mixer, the playback path and the
// recognition workers.
#pragma once

#include <cstdint>

#include "document/tracks/layer_record.h"

// The answer of the index lookups when there is no such layer.
constexpr uint16_t kNoLayerIndex = 65535;

// The current track's derived solo state, kept by DLUpdateLayerSoloState: SomeLayerSolo
// (document/notes/note_visibility.h) and whether a single layer is audible: the track has exactly one layer,
// some layer is solo, or exactly one layer is not muted.
extern bool SingleAudibleLayer;

// ---- Lookups and state tests. A track argument below 0 means the current track; a bad track gives
// null, false or the "none" index. Any thread, without locks. ----

// The layer with the id (65535 looks for 0; 65533 gives the track's metronome layer, taken from the
// recording track while a timed recording into an input layer runs), or null.
DLLayer* DLLayerById(uint16_t id, int32_t track);
// Whether DLLayerById gives null.
bool DLLayerMissing(uint16_t id, int32_t track);
// The index of the layer with the id (65535 meaning 0) in the track's table, or kNoLayerIndex.
uint16_t DLLayerIndexById(uint16_t id, int32_t track);

// Whether any layer of the track has the solo flag.
bool DLAnyLayerSolo(int32_t track);
// Whether the layer is silent: the metronome layer when muted; another layer when some layer of the
// track is solo and it is not, else when muted. A missing layer is not silent.
bool DLLayerIsMuted(uint16_t id, int32_t track);
// DLLayerIsMuted for a record of the track; null is not silent.
bool LayerIsSilent(const DLLayer* layer, int32_t track);
// The solo flag of the layer (false when missing) and of a record (false for null).
bool DLLayerIsSolo(uint16_t id, int32_t track);
bool LayerHasSolo(const DLLayer* layer);
// The selected flag of the layer; false when missing.
bool DLLayerIsSelected(uint16_t id, int32_t track);
// True only when some layer of the track is selected and this existing layer is not.
bool DLLayerIsUnselected(uint16_t id, int32_t track);
// The index of the first selected layer, -1 when none.
int32_t DLFirstSelectedLayerIndex(int32_t track);
// The first selected layer; else the metronome layer when a layer receives live input and the
// metronome layer is selected; else null.
DLLayer* DLFirstSelectedLayer(int32_t track);
// The selected layers, plus 1 for a selected metronome layer while a layer receives live input.
uint32_t DLCountSelectedLayers(int32_t track);
// When some layer is selected and the layer *id exists and is not selected, *id becomes the first
// selected layer's id. Null is allowed.
void RedirectToSelectedLayer(uint16_t* id, int32_t track);
// Whether notes a and b of the current track lie on one layer (their bodies' entry-0 ids; no body and
// id 0 count as 65535). False when either index is out of range.
bool NotesShareLayer(uint32_t a, uint32_t b);

// ---- Records. ----

// Frees both effect lists of a layer (pointers null, counts 0). Null is allowed.
void DLLayerFreeEffects(DLLayer* layer);

// Fills a layer record as the track's metronome layer: frees its lists, copies the template (null: the
// application's PlaybackMetronomeLayer, document/metronome_layer.h), then colour white, name
// "Metronome", id 65533 and empty lists, and copies the playback metronome's sound list into its
// recording-sounds list.
void DLInitMetronomeLayer(DLLayer* layer, const DLLayer* templateLayer);

// The metronome layer playback uses: the recording track's while a timed recording into an input layer
// is under way (*timedRecording set), else the current track's; null for an invalid track.
const DLLayer* MetronomeLayerSource(bool* timedRecording);

// Recomputes SomeLayerSolo and SingleAudibleLayer for the current track (both false without one).
// Main thread.
void DLUpdateLayerSoloState();
