// Whole wave files in memory: all samples of a file read into a buffer with its format record, and a
// buffer of samples written as a new file behind the wave writer's header, and samples appended to an
// existing file. The stem export's summed full mix and the stem pre-separation's sections use them. Relies on document/wave/wave_reader.h, document/wave/wave_writer.h and the file layer. No state;
// the calling thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/wave/wave_format.h"

// Reads every sample of the wave file at folder + "/" + name (name alone when folder is null) into
// *samples; *count is frames x channels. *format receives the format record: 20 bytes, or 20 plus the
// extension for tags other than 1, 3 and 0xFFFE. False, with nothing filled, when the file cannot be
// opened or read as a wave file.
bool WaveReadSamples(const char16_t* folder, const char16_t* name, std::vector<uint8_t>* samples, uint32_t* count,
                     std::vector<uint8_t>* format);

// Writes a wave file at folder + "/" + name (name alone when folder is null) in the format: the wave
// writer's header, then count x bits per sample / 8 bytes of samples, the sizes patched. Returns the
// path, or an empty string when the file cannot be made.
std::u16string WaveWriteSamples(const void* samples, uint32_t count, const char16_t* folder, const char16_t* name,
                                const WaveFormat* format);

// Appends count samples (of the format's width) to the data of the existing wave file at folder + "/" +
// name and adds them to its data size, "fact" frame count and RIFF size; the file is cut after the
// data. Returns the path, or an empty string when the file cannot be read as a wave file, its bits or
// channels differ from the format's, or the write fails.
std::u16string WaveAppendSamples(const void* samples, uint32_t count, const char16_t* folder, const char16_t* name,
                                 const WaveFormat* format);
