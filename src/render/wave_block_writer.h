// Writing rendered samples into a wave file in place: a block of planar float samples (16-bit units)
// converted to the file's sample format and written at a frame position, replacing as many frames as
// were there before; when the lengths differ the rest of the file is moved through the tail file
// "DL.tw" in the shared folder and the size fields are rewritten. Used for the render file "TEMP.fw",
// for a track's temporary wave and for a given wave file. Relies on document/wave/wave_reader.h,
// document/wave/wave_header_guard.h, the file layer and render/render_file.h. Holds RenderFileMutex for the
// whole write; any thread (export driver on the main thread, the offline instrument render).
#pragma once

#include <cstddef>
#include <cstdint>

// Bit of DLWriteRenderBlock's flags: write into the render file "TEMP.fw".
constexpr uint32_t kWriteToRenderFile = 1;

// Converts count interleaved-order samples (16-bit units) into bits-wide little-endian sample bytes:
// 8 bits trunc(clamp(x / 256 + 128.5, 0, 255)); 16 bits trunc(clamp(x, -32768, 32767)); 24 bits the top
// three bytes of x / 32767 held to -1..1 in 32-bit full scale, rounded half away from zero; 32 bits
// x / 32767 as a float, not clamped. destination holds count x bits / 8 bytes. False, nothing
// written, for another width.
bool ConvertRenderSamples(const float* samples, size_t count, uint32_t bits, uint8_t* destination);

// Writes end - start frames of samples (planar: end - start floats per channel, channel after channel)
// at frame `start` of a wave file, replacing oldCount frames there. flags bit 0 (kWriteToRenderFile)
// selects "TEMP.fw"; otherwise path, or with a null path the temporary wave of the track (-1 = current).
// Frames after the replaced ones (up to the track's length) move with a length change, and the data
// size, sample count and RIFF size follow; the render file is cut after frame `end`. Returns 1; 0 for a
// bad track (needed unless the render file keeps its length), a file that cannot be read ("The audio
// rendering file could not be updated." is shown), written, or whose format has more than two channels
// or a width the converter refuses.
int32_t DLWriteRenderBlock(const float* samples, int32_t start, int32_t end, int32_t oldCount, uint32_t flags,
                           const char16_t* path, int32_t track);
