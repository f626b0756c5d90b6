// Copying a time section of a wave file into a new PCM wave file with a plain 44-byte header, 4096
// bytes at a time. The section export of the current track's temporary wave is built on it.
// Relies on document/wave/wave_reader.h and the file layer. No locks of its own: the caller holds the
// render-file lock, since the renderer rewrites temporary waves under it.
#pragma once

#include <cstdint>

#include "document/wave/wave_format.h"

// Copies frames [startFrame, endFrame) of the wave file at sourcePath to outputPath. The header is
// "RIFF", data bytes + 36, "WAVE", a 16-byte "fmt " with format's tag, rate and bits and the given
// channel count (block align and bytes per second follow from them), and "data" with the data bytes.
// A frame's byte position is frame * channels * bits / 8, worked out in 64 bits (0 when the end's
// would not fit the 32-bit sizes of a wave file). The section is cut to the frames the source
// holds; an end before the start copies nothing. 1 when written; 0 when the source cannot be read as a
// wave file or the output cannot be created or written.
int32_t WaveSectionCopy(const char16_t* sourcePath, const char16_t* outputPath, const WaveFormat& format,
                        uint16_t channels, uint32_t startFrame, uint32_t endFrame);
