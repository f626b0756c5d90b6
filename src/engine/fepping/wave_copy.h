// The 16-bit copy of a source that is not 16-bit: written into the FepWaves folder of the shared
// folder as "<name>.<n>.wav" with the first n from 0 whose file does not exist, so an earlier copy
// is never overwritten. Main thread (DLOpenWaveFile), with the source's reader open.
#pragma once

#include <cstdint>
#include <string>

#include "document/wave/wave_reader.h"

// Highest n tried for a copy's name.
constexpr int32_t kMaxWaveCopyNumber = 255;

// The first free copy path for the source's file name (without folder and extension) in FepWaves, or
// an empty string when "<name>.0.wav" .. "<name>.255.wav" all exist.
std::u16string DLFreeWaveCopyPath(const char16_t* sourcePath);

// Writes the 16-bit PCM copy of the open reader's samples to a free copy path, which it returns; an
// empty string when no name is free or the write failed (a partly written file is removed). The
// reader stays open.
std::u16string DLWriteSixteenBitCopy(DLWaveReader* reader, const char16_t* sourcePath);
