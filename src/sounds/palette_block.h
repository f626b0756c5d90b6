// The Sound Palette block of project files: the combos and presets a track uses, stored so that a
// project opened elsewhere still finds the palette entries its effects name. The block opens with a
// u16 entry count; 0 is an empty block. Relies on platform/byte_order_io.h. The file belongs to the
// calling thread.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the block for the track (-1 = current). Returns 1, or 0 when a field could not be written.
// Interim: no palette entries exist yet, so the block is always empty (the count 0).
int32_t SoundPaletteWriteBlock(FILE* file, int32_t track);

// Reads a project file's block of the given layout version: nothing is stored before version 113.
// Returns true when the block was read, false when it is refused.
// Interim: only an empty block (count 0) is accepted; a block with entries is refused, since they
// cannot be read yet.
bool SoundPaletteReadBlock(FILE* file, int32_t version);
