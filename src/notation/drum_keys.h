// Drum keys for standard MIDI files: whether a layer is a drum layer and which General MIDI drum key its
// notes play (from its instrument type, its list entry's percussion map and the words of its name), the
// hi-hat or cymbal key a hit's length chooses, which note of a note group stands for the group's hit,
// and the drum layer an imported drum key goes into. Relies on notation/general_midi_list.h,
// document/tracks/layer_flags_by_id.h, recognition/layer_display.h and document/notes/note_group_tree.h.
// Reads the track: main thread or under the edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// Channel 10 as the status byte counts it (0-based 9): General MIDI's drums.
constexpr uint8_t kMidiDrumChannel = 9;

// 46 for an openness (a hit's length in seconds) of 0; else 42 below 0.1, 46 below 0.3, else 49.
int32_t HiHatKeyForOpenness(float openness);

// The General MIDI drum key of the notes of the track's (-1 = current) layer with that id, or 0 when the
// layer is no drum layer (its flags lack the drum class) or neither its type, its list entry nor its
// name tells a key.
int32_t DrumKeyForLayerName(uint16_t layerId, int32_t track, float openness);

// Whether the note stands for a percussion hit of its own: an ungrouped note unless its layer is a
// cymbal layer (id 33) or its layer's name holds a percussion word; a grouped note when it is the member
// with a body that starts first (the first on equal starts). When end is not null it is raised to the
// placement end of every member of the note's group.
bool IsExportedPercussionHit(const DLNote* note, int32_t track, float* end);

// The name of the drum layer a General MIDI drum key (channel 10) is imported into: one layer per
// family of the percussion entries of the instrument list ("Kick Drum", "Snare Drum", "Toms", "Hi-Hat",
// "Cymbals", ...), "Percussion" for the keys of no family. Each name makes a drum layer whose key
// (DrumKeyForLayerName) is of the same family.
const char16_t* DrumLayerNameForKey(uint32_t key);
