// The compact codings of note-body rows in project and undo files, each chosen by a bit of the
// note-data flags word: frequency curves as ratio steps from an anchor value (bit 0), amplitude rows as
// steps of 1/255 of the row's largest value (bit 3), pan rows with runs of equal values (bit 9). Clear
// bits store the rows raw; that is what this program writes, and the codings are read back from files
// that use them. Relies on platform/byte_order_io.h and platform/buffered_file.h; the file belongs to
// the calling thread.
#pragma once

#include <cstdint>
#include <cstdio>

// Bits of the note-data flags word that choose a row coding.
constexpr int32_t kNoteDataCodedCurves = 1;        // bit 0: frequency curves in the curve coding
constexpr int32_t kNoteDataCodedAmplitudes = 8;    // bit 3: amplitude rows in the amplitude coding
constexpr int32_t kNoteDataCodedPans = 512;        // bit 9: pan rows in the pan coding

// Curve coding: one step is a frequency ratio of 1 + 0.12/1024 from the anchor, the last value written
// in full. A value 1 to 31 steps off the anchor is one byte, two values 1-4 and 0-3 steps off share one
// byte, a run of values on the anchor (or of zeros after a zero) is one byte for up to 64 positions, and
// anything else is byte 128 and the f32 value, which becomes the anchor.
constexpr double kCurveStepRatio = 0.12 / 1024;

// Writes count values (f32 Hz): with kNoteDataCodedCurves in flagsWord in the curve coding, otherwise
// as raw f32. Returns 1, or 0 when a field could not be written.
int WritePitchCurve(FILE* file, const float* values, uint32_t count, int32_t flagsWord);

// Reads a curve of count positions written by WritePitchCurve with the same flagsWord. With singleSlot
// (a percussion body, which keeps one value) every value written in full goes to values[0] and the
// coded positions are dropped. Otherwise position i goes to values[i] for i below capacity (capacity
// UINT32_MAX stands for count); positions past it are read and dropped. Exactly the curve's bytes are
// read.
void ReadPitchCurve(FILE* file, float* values, uint32_t count, int32_t flagsWord, bool singleSlot,
                    uint32_t capacity = UINT32_MAX);

// Writes an amplitude row of count values in the amplitude coding: u16 m, the row's largest value (the
// row ends there when m is 0), then one byte per position or run. Returns 1, or 0 on a failed write.
int WriteAmplitudeRow(FILE* file, const uint16_t* row, uint32_t count);

// Reads an amplitude row of stored positions written by WriteAmplitudeRow into an array of capacity
// values: positions below capacity are kept, later ones dropped, and the array beyond the stored
// positions (all of it when m is 0) is zeroed. Each value read lies within two steps of m/255 of the
// value written.
void ReadAmplitudeRow(FILE* file, uint16_t* row, uint32_t stored, uint32_t capacity);

// Writes a pan row of count values in the pan coding: each value as a u16 (-32768, whose bits are the
// run marker, as 0), a run of 3 to 255 positions repeating the value before it as u16 0x8000 and a u8
// length. Returns 1, or 0 on a failed write.
int WritePanRow(FILE* file, const int16_t* row, uint32_t count);

// Reads a pan row of count positions written by WritePanRow into row (count values).
void ReadPanRow(FILE* file, int16_t* row, uint32_t count);
