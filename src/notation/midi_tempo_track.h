// The start of an exported standard MIDI file: its header chunk (format 1, 256 ticks a quarter note) and
// its tempo track, which carries a notice, the metre unless it is 4/4, and one tempo per bar so that each
// bar lasts as long as it does in the Fep. Relies on notation/midi_file_writing.h,
// notation/midi_export_ticks.h, document/timing/bar_lines.h and platform/message_text.h; reads the track on the
// main thread or under the edit lock.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the header chunk for a file of trackCount tracks. False when the stream refused a byte.
bool WriteMidiFileHeader(std::FILE* file, uint16_t trackCount);

// Writes the tempo track of bars firstBar up to (not including) endBar of the track (-1 = current): the
// "MGS_prodbyvek" notice, the time signature unless 4/4, and per bar its microseconds per quarter note,
// each bar's event one bar's ticks after the previous one. False when the stream refused a byte.
bool WriteMidiTempoTrack(std::FILE* file, int32_t track, uint32_t firstBar, uint32_t endBar);
