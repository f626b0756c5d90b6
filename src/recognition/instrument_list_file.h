// The instrument list file "Instruments.dat" in the shared folder: InstrumentDefinitionTable on disk.
// Layout (little-endian; strings UTF-16LE): u16 version 6, u16 data version 121 (the project format
// with which the effect lists are written), u16 count 1024; section 1: per id a name line (units, then
// CR LF as 16-bit units; empty for a free id), the colour (high bytes of red, green, blue, then 0),
// i32 playback visuals, i32 height, i32 flags; section 2: per id a u32 input device id and the
// recording sounds and recording effects as effect-list records of kind 2.
// Relies on recognition/instrument_definitions.h, document/effects/effect_list_record.h, the file layer and
// the shared folder (platform/folders.h). Main thread.
#pragma once

#include <cstdint>

// Layout version of the file and the data version its effect lists are written with.
constexpr uint16_t kInstrumentListVersion = 6;
constexpr uint16_t kInstrumentListDataVersion = 121;
// Units of a name read back from the file, terminator included (longer names are cut to 127).
constexpr uint32_t kInstrumentListNameUnits = 128;

// The file's path: the shared folder and "Instruments.dat". dest holds kFolderPathCapacity units.
void InstrumentListPath(char16_t* dest);

// Reads "Instruments.dat" into InstrumentDefinitionTable. The start-up discard flag deletes the file
// first. A missing or unreadable file, or one of another version, leaves every id of 128 or more free;
// ids below the file's count take its records, later ids are cleared. Afterwards every free built-in id
// is filled from its type, and the side panels are rebuilt. Main thread, at start-up.
void LoadInstrumentList();

// Writes InstrumentDefinitionTable to "Instruments.dat": into "Instruments.dat.tmp", which then
// replaces the file by a rename, so a failed write never spoils the list already on disk. With release
// set each definition's name is freed after it is written (shut-down). Returns true when the file was
// written and renamed; on false the old file, when there was one, is as it was. Main thread.
bool SaveInstrumentList(bool release);
