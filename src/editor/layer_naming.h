// Naming and making layers of the current track: the name prompts (a layer's, an instrument entry's and
// a stem's), the list of the layers used most recently (document/tracks/layer_panel_marks.h) and making a
// layer of a name on its instrument entry. The layers panel's add buttons, the layer commands and the
// imports that add layers share them. Relies on the instrument table's entries
// (sounds/instrument_entries.h), the text prompt of the FepCut services, the layer operations
// (recognition/) and the side panels. Main thread.
#pragma once

#include <cstdint>

#include "document/tracks/layer_panel_marks.h"

// Units of the text a layer prompt edits, the terminator included.
constexpr uint32_t kLayerPromptUnits = 256;
// Units of a stem name, the terminator included.
constexpr uint32_t kStemNameUnits = 128;

// Prompts for a layer name until one is valid or Cancel (false). A new layer (id < 0) is offered the
// default, or "default (n)" with the smallest n from 2 that no layer of the track has; others the default
// unchanged. Refused, with their messages, are: an empty name, 128 characters or more, any of
// " * / : < > ? \ | # [ ] or a control character; and with checkDuplicates a name a layer of the track
// has ("That layer already exists."), unless it is the entry's own name. name: room for 128 units.
bool LayerNamePrompt(const char16_t* prompt, const char16_t* defaultText, int32_t id, bool checkDuplicates,
                     char16_t* name);
// The same over the instrument table, without the character test.
bool InstrumentNamePrompt(const char16_t* prompt, const char16_t* defaultText, int32_t id, bool checkDuplicates,
                          char16_t* name);
// Asks for a stem name of 1 to 127 characters.
bool StemNamePrompt(const char16_t* prompt, const char16_t* defaultText, char16_t* name);

// The instrument entry a layer named name takes: the first entry of that name that no layer of the
// current track uses, else the first free user entry, filled for the name after an undo step. -1 when
// none is free or filling it fails.
int32_t LayerEntryForName(const char16_t* name);

// Makes a layer of the current track named name (null: asks, "New Layer" offered): the first entry of
// that name no layer of the track uses, else the first free user entry filled for it (after an undo
// step). Returns the id, or -1 when cancelled or no entry is free.
int32_t LayerCreateNamed(const char16_t* name, bool addToRecent);

// Puts id first in the recent list: entries of the same id or type name go, the list grows to at most 5.
void RecentLayersPush(uint16_t id);
