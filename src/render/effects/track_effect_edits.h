// Track-level effect entries: the time range and the layer list that track-level edits act on, the
// layer lists beside the entries, keeping the list sorted by start, finding (and splitting off for a
// subset of its layers) the entry of a key over the edit range and setting values on it. Live
// recording onto it is audio_io/input_layers/live_effect_recording.h. Relies on render/effects/ (value
// edits, lists, merges), document/ (tracks, layers, the selection, the current Fep's range) and the
// effect services (live recording state). Main thread; callers changing open documents hold the edit
// lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct NoteSet;

// The layer lists built here hold room for this many ids.
constexpr uint32_t kLayerIdListRoom = 512;
// What DLTrackEffectsEdit answers when no entry matches.
constexpr uint16_t kNoTrackEffect = 65535;
// The time extent of the set (the selection when null); a negative, reversed or empty extent gives the
// whole track: 0 to kEffectFarTime.
void DLEffectEditRange(float* start, float* end, const NoteSet* set);

// *anySelected: whether a layer of the track (-1 = current) is selected. True when every layer or none
// is selected (or the track has none).
bool DLTrackLayerSelection(int32_t track, bool* anySelected);

// Allocates *ids (kLayerIdListRoom ids, malloc; the caller frees it) and fills it with the selected
// layers' ids. When all or none are selected the list is left empty (every layer) and true is returned;
// otherwise false. False with *ids null when memory fails.
bool DLTrackLayerIdList(int32_t track, uint16_t** ids, uint16_t* count);

// Whether a track-level entry's layer list fits the current layer selection: an empty list (every
// layer), or a selection that is a subset of the list and not "all layers".
bool DLEffectListMatchesLayers(const uint16_t* ids, uint16_t count);

// The companion takes its own copy of the ids (none for count 0). True.
bool LayerIdListSet(LayerIdList* companion, const uint16_t* ids, uint16_t count);

// Removes the ids from the companion's list; an empty list (every layer) first becomes the explicit list
// of every layer of the track that is not among the ids. True.
bool LayerIdListRemove(LayerIdList* companion, const uint16_t* ids, uint16_t count, int32_t track);

// Sorts the track's list by start, neighbours exchanged (equal starts keep their order), companions
// moving along; *index (may be null) follows its entry.
void DLTrackEffectsSort(int32_t track, int32_t* index);

// The index of the track-level entry of the key over exactly the edit range for exactly these layers
// (listMeansAll: an entry for every layer matches too); with passes > 0 also an entry over more layers,
// which is split: a copy for these layers is made and they leave the old entry. kNoTrackEffect when
// nothing matches or a split cannot be made (the list then as it was).
uint16_t DLTrackEffectsEdit(EffectKey key, int32_t track, const uint16_t* ids, uint16_t count, bool listMeansAll,
                            uint32_t passes);

// Sets values on the current track's list: the entry at index (kNoTrackEffect: the one found or split
// for the layers over the edit range) gets EffectEntryEditValues (clamp on); without such an entry a new
// one is appended over the edit range (time < 0), the current Fep's range (while recording in a loop)
// or from time to the track's end rounded up by whole bars, for the layers, and the list is sorted.
// ids (malloc, or null for the selected layers) belong to the call and are freed. Returns the entry's
// index, or -1 without current track or when the append fails.
int32_t DLTrackEffectSet(EffectKey key, bool removeWhenNeutral, bool absolute, bool fill, int32_t index,
                         uint16_t* ids, uint16_t count, bool listMeansAll, float time, const float* values,
                         float since);
