// The Sound Palette block of project and status files: the combos and presets (type-240 entries)
// stored so that a project opened elsewhere, or the next run, still finds the combos its effects name.
// Little-endian: u16 combo count, then per combo its entry part, u16 step count, the steps' entry parts,
// u16 flags and u16 category; an entry part holds the 8-byte key, a reserved byte, the name line, u16
// icon and glyph, a slider count byte, the slider parts (label line, u16 icon, seven f32 values, a
// 4-byte colour, the envelope record) and u16 aux flag. Reading merges stored combos into the table and
// keeps the remap list of changed ids for the tracks read from the same file, whose combo keys it
// redirects. Relies on the palette table and document/effects/effect_list_record.h (envelope record). Main
// thread, which owns the file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "document/effects/effect_entry.h"
#include "document/effects/palette_entry.h"

// Sets the used flag (kPaletteUsed) on the entry of every key of the list and, for a combo, on the
// entries of its steps at any depth. An entry already marked is not descended into again, so combos
// that name each other in a damaged file end the walk.
void PaletteMarkUsed(const EffectEntry* entries, uint16_t count);

// Writes the project file's block for the track: the combos its time-range list, its notes' and its
// note groups' effect lists use, directly or as steps of used combos, in table order; a negative index
// or one that names no loaded track writes the count 0 alone. Clears and sets the used flags of the
// table. Returns 1, or 0 when a field could not be written. Main thread, from the project writer.
int32_t DLWritePaletteBlock(FILE* file, int32_t track);

// Writes the status file's block: every type-240 entry in table order. Returns 1, or 0 on a failed write.
int32_t DLWriteStatusPaletteBlock(FILE* file);

// Reads a block of the given file version (nothing is stored before 113: success at once) and merges
// its combos: a combo whose steps equal an entry's steps is that entry; any other is appended, under a
// fresh id when its id is taken. Each changed id goes into the remap list (emptied first), and the
// appended combos' combo steps follow it. False on a damaged or cut field, an envelope refused, or
// storage failing; the combos appended before stay.
bool DLReadPaletteBlock(FILE* file, int32_t version);

// The new id the remap list of the last read gives oldId (its first pair); false when none does.
bool PaletteRemapLookup(uint32_t oldId, uint32_t* newId);

// Whether the remap list of the last read is empty.
bool PaletteRemapIsEmpty();

// Redirects the combo keys of a track just read from a project file through the remap list of that
// file's palette block: every type-240 key of the track's time-range list, its notes' and its note
// groups' effect lists whose id is an old id of the list gets the first pair's new id, whether or not
// an entry still carries the old id (else the effect would name nothing). Nothing for a negative or bad
// index or an empty list. Main thread, from the project reader.
void DLRemapTrackCombos(int32_t track);

// Comparisons the reader merges by: the same step count and each step equal in turn; steps equal when
// both are combos of the same name (code points) or have the same whole key, and their aux flags,
// slider counts and sliders match; sliders equal in position, reserved, click and step amounts,
// neutral, full scale, envelope span and envelope points (no envelope counting as 0 points).
bool PaletteComboStepsEqual(const PaletteEntry* entry, const PaletteEntry* combo);
bool PaletteStepEqual(const PaletteStep* a, const PaletteStep* b);
bool PaletteSliderEqual(const PaletteSlider* a, const PaletteSlider* b);
