// RIFF/WAVE files written by the engine tests: any format tag, channel count and width, samples from
// a function of (frame, channel) in 16-bit units, and optional extra bytes after the 16-byte format
// (its extension size field first), so a test can make the exact header a case needs. Files go to the
// temporary home.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio_io/capture_control.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "platform/mutex.h"
#include "platform/system_string.h"
#include "platform/task.h"

struct TestWaveFormat {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t rate = 44100;
    uint32_t frames = 0;
    // Bytes after the 16-byte format block, the extension size field included (empty: none).
    std::vector<uint8_t> formatExtra = {};
    // Data bytes the header claims; 0 means exactly the samples written.
    uint32_t claimedDataBytes = 0;
    // Writes a "fact" chunk with the frame count, as files with other format tags carry.
    bool factChunk = false;
};

// Sample of a frame and channel in 16-bit units (-32768 .. 32767).
using TestSampleFn = std::function<int32_t(uint32_t frame, uint32_t channel)>;

inline void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The header of a WAVE file: "RIFF", "WAVE", "fmt " and the "data" chunk header.
inline std::vector<uint8_t> TestWaveHeader(const TestWaveFormat& layout) {
    const uint32_t align = layout.channels * layout.bits / 8;
    const uint32_t data = layout.claimedDataBytes != 0 ? layout.claimedDataBytes : layout.frames * align;
    const uint32_t formatBytes = 16 + static_cast<uint32_t>(layout.formatExtra.size());
    const uint32_t factBytes = layout.factChunk ? 12 : 0;
    std::vector<uint8_t> out;
    for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
    PutLittle(out, 4 + 8 + formatBytes + factBytes + 8 + data, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    PutLittle(out, formatBytes, 4);
    PutLittle(out, layout.tag, 2);
    PutLittle(out, layout.channels, 2);
    PutLittle(out, layout.rate, 4);
    PutLittle(out, layout.rate * align, 4);
    PutLittle(out, align, 2);
    PutLittle(out, layout.bits, 2);
    out.insert(out.end(), layout.formatExtra.begin(), layout.formatExtra.end());
    if (layout.factChunk) {
        for (char c : std::string("fact")) out.push_back(static_cast<uint8_t>(c));
        PutLittle(out, 4, 4);
        PutLittle(out, layout.frames, 4);
    }
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    PutLittle(out, data, 4);
    return out;
}

// The bytes of one sample in the file's width: 8-bit unsigned (s / 256 + 128), 16-bit, 24-bit (s
// shifted up 8 bits), 32-bit integer (s shifted up 16 bits) or 32-bit float (s / 32767) for tag 3.
inline void PutTestSample(std::vector<uint8_t>& out, const TestWaveFormat& layout, int32_t s) {
    switch (layout.bits) {
        case 8: out.push_back(static_cast<uint8_t>(s / 256 + 128)); break;
        case 16: PutLittle(out, static_cast<uint32_t>(s), 2); break;
        case 24: PutLittle(out, static_cast<uint32_t>(s) << 8, 3); break;
        case 32:
            if (layout.tag == 3) {
                const float value = static_cast<float>(s) / 32767.0f;
                uint32_t bits = 0;
                std::memcpy(&bits, &value, 4);
                PutLittle(out, bits, 4);
            } else {
                PutLittle(out, static_cast<uint32_t>(s) << 16, 4);
            }
            break;
        default: break;
    }
}

// The data bytes of frames [first, end).
inline std::vector<uint8_t> TestWaveData(const TestWaveFormat& layout, const TestSampleFn& sample, uint32_t first,
                                         uint32_t end) {
    std::vector<uint8_t> out;
    for (uint32_t f = first; f < end; ++f) {
        for (uint32_t c = 0; c < layout.channels; ++c) PutTestSample(out, layout, sample(f, c));
    }
    return out;
}

inline std::string TestHomePath(const std::string& name) { return std::string(std::getenv("HOME")) + "/" + name; }

// Writes the whole file and returns its path as a 16-bit string.
inline std::u16string WriteTestWave(const std::string& name, const TestWaveFormat& layout, const TestSampleFn& sample) {
    const std::string path = TestHomePath(name);
    std::vector<uint8_t> bytes = TestWaveHeader(layout);
    const std::vector<uint8_t> data = TestWaveData(layout, sample, 0, layout.frames);
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return Utf8ToWide(path);
}

// Grows a capture file the way recording does: appends the samples in chunks of 4096 frames, counts
// each chunk's bytes into CapturedByteCount under WaveFileMutex, signals the fepping task and pauses
// pauseMs before the next chunk. The file's header must be written already.
inline void GrowTestCapture(const std::string& path, const TestWaveFormat& layout, const TestSampleFn& sample,
                            uint32_t pauseMs) {
    constexpr uint32_t kChunkFrames = 4096;
    for (uint32_t first = 0; first < layout.frames; first += kChunkFrames) {
        const uint32_t end = std::min(layout.frames, first + kChunkFrames);
        const std::vector<uint8_t> bytes = TestWaveData(layout, sample, first, end);
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        {
            MutexGuard guard(&WaveFileMutex);
            CapturedByteCount += bytes.size();
        }
        SignalFeppingTask();
        SleepMs(pauseMs);
    }
}
