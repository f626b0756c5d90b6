// The render file as the export encoders read it: a wave file opened for reading, where its samples
// start, how many whole frames it holds and their format, and the conversions of its samples. Render
// samples are 8-bit unsigned, 16- or 24-bit signed integers, or 32-bit floats. Relies on
// document/wave/wave_reader.h and the file layer. The caller holds the render-file lock while the file is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// One open render file.
struct RenderFileInput {
    FILE* file = nullptr;        // opened for reading (file layer); samples start at dataOffset
    uint32_t dataOffset = 0;
    uint32_t dataFrames = 0;     // whole frames in the data chunk
    uint32_t sampleRate = 0;     // Hz
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;  // 8, 16, 24 or 32 (floats)
};

// Bytes of one frame of the input.
inline uint32_t RenderFrameBytes(const RenderFileInput& input) {
    return static_cast<uint32_t>(input.channels) * ((input.bitsPerSample + 7u) / 8u);
}

// Finds the data offset, frames and format of the wave file at path with the wave reader, then opens
// it for reading. 0, or -1 (nothing left open) when the file cannot be read as a wave file.
int32_t OpenRenderFileInput(const char16_t* path, RenderFileInput* input);
// Closes the file (when open).
void CloseRenderFileInput(RenderFileInput* input);

// Reads up to frames whole frames from the file's current position into raw (frames * frame bytes);
// returns the frames read.
size_t ReadRenderFrames(const RenderFileInput& input, uint8_t* raw, size_t frames);

// Converts count samples of the given width: to floats of full scale 1.0, to integers left-justified
// in 32 bits, and to 16-bit integers. Floats beyond full scale are held at the integer limits.
void RenderSamplesToFloat(const uint8_t* raw, uint16_t bits, size_t count, float* out);
void RenderSamplesToInt32(const uint8_t* raw, uint16_t bits, size_t count, int32_t* out);
void RenderSamplesToInt16(const uint8_t* raw, uint16_t bits, size_t count, int16_t* out);
