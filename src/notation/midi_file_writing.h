// The small pieces of writing a standard MIDI file: variable-length quantities, the metronome clocks of
// a time signature event and velocities. Relies on document/tracks/level_pitch_conversions.h. Keeps no
// state; any thread (a file stream is used by one thread at a time).
#pragma once

#include <cstdint>
#include <cstdio>

// Writes value as a variable-length quantity: its 7-bit groups, most significant first, every byte but
// the last with bit 7 set (a value below 128 is one byte). Returns the bytes written (what the stream
// took).
uint32_t WriteMidiVarLen(std::FILE* file, uint64_t value);

// MIDI clocks per metronome click of a time signature event, for a numerator and e = 7 - log2 of the
// denominator: a click per beat of the denominator below eighths (96, 48, 24 for wholes, halves,
// quarters); from eighths on, a dotted beat for numerators divisible by 3, else a quarter's worth.
uint32_t MidiClocksPerClick(uint32_t numerator, uint32_t e);

// The value clamped to the velocities 1..127.
int32_t ClampVelocity(int32_t value);

// The velocity of a note's level (an expanded amplitude): twice its place on the compressed amplitude
// scale in 127ths, so the upper half of that scale gives 127; at least 1.
int32_t MidiVelocityFromLevel(float level);
