// The render file as the encoders read it: opening through the wave reader, whole-frame reads, and
// the conversions of render samples (8-bit unsigned, 16/24-bit signed, 32-bit float) to floats,
// left-justified 32-bit and 16-bit integers. Relies on document/wave/wave_reader.h and the file layer.
// No state; the caller holds the render-file lock.
#include "media/render_file_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/wave/wave_reader.h"
#include "platform/file_layer.h"

namespace {

int32_t Sample24(const uint8_t* bytes) {
    // The bytes are stored lowest first and joined as unsigned, so the third byte lands in bits 16
    // to 23 with no sign involved yet.
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16);
    // Moves the 24-bit sign into bit 31 and shifts back arithmetically to spread it: bytes FF FF
    // FF give 0x00FFFFFF, then 0xFFFFFF00, then -1.
    return static_cast<int32_t>(value << 8) >> 8;
}

float SampleFloat(const uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, 4);
    // NaN becomes silence here because std::clamp lets it through, and converting it to an integer
    // in RenderSamplesToInt32 would be undefined.
    return std::isnan(value) ? 0.0f : value;
}

}  // namespace

// The wave reader serves only to parse the header; its values are copied out before it closes, and
// the file is then opened again through the file layer. Nothing here moves to dataOffset, and
// ReadRenderFrames reads from the current position, so the caller must seek first.
int32_t OpenRenderFileInput(const char16_t* path, RenderFileInput* input) {
    *input = RenderFileInput{};
    DLWaveReader reader;
    if (DLWaveReaderOpen(&reader, path, 0) != 0) return -1;
    input->dataOffset = reader.dataOffset;
    input->dataFrames = reader.sampleCount;
    input->sampleRate = reader.format->sampleRate;
    input->channels = reader.format->channels;
    input->bitsPerSample = reader.format->bitsPerSample;
    DLWaveReaderClose(&reader);
    input->file = OpenFile(path, kFileModeRead, false, 0);
    return input->file != nullptr ? 0 : -1;
}

void CloseRenderFileInput(RenderFileInput* input) {
    if (input->file != nullptr) CloseFile(input->file);
    input->file = nullptr;
}

size_t ReadRenderFrames(const RenderFileInput& input, uint8_t* raw, size_t frames) {
    const uint32_t frameBytes = RenderFrameBytes(input);
    // No channels or a zero sample width makes frameBytes 0, which would divide by zero below.
    if (frameBytes == 0 || frames == 0) return 0;
    const uint64_t wanted = static_cast<uint64_t>(frames) * frameBytes;
    // The result of ReadBytes is taken as the bytes left unread. A trailing partial frame is not
    // counted: with 4-byte frames, 10 bytes read give 2 frames.
    const uint64_t got = wanted - ReadBytes(input.file, raw, wanted);
    return static_cast<size_t>(got / frameBytes);
}

void RenderSamplesToFloat(const uint8_t* raw, uint16_t bits, size_t count, float* out) {
    for (size_t i = 0; i < count; ++i) {
        switch (bits) {
            // Unsigned 8-bit samples are centred on 128: 0 gives -1.0, 128 gives 0.0 and 255 gives
            // 0.9921875.
            case 8: out[i] = (raw[i] - 128) / 128.0f; break;
            case 16: {
                int16_t value;
                std::memcpy(&value, raw + 2 * i, 2);
                out[i] = value / 32768.0f;
                break;
            }
            case 24: out[i] = Sample24(raw + 3 * i) / 8388608.0f; break;
            case 32: out[i] = SampleFloat(raw + 4 * i); break;
            default: out[i] = 0.0f; break;
        }
    }
}

void RenderSamplesToInt32(const uint8_t* raw, uint16_t bits, size_t count, int32_t* out) {
    for (size_t i = 0; i < count; ++i) {
        switch (bits) {
            // The shift is done on an unsigned value so that negative samples shift cleanly: 255
            // becomes 0x7F000000 and 0 becomes 0x80000000.
            case 8: out[i] = static_cast<int32_t>(static_cast<uint32_t>(raw[i] - 128) << 24); break;
            case 16: {
                int16_t value;
                std::memcpy(&value, raw + 2 * i, 2);
                out[i] = static_cast<int32_t>(static_cast<uint32_t>(value) << 16);
                break;
            }
            case 24: out[i] = static_cast<int32_t>(static_cast<uint32_t>(Sample24(raw + 3 * i)) << 8); break;
            case 32: {
                // Worked in double because a float cannot hold 2147483647 exactly. 1.0 gives
                // 2147483647 and -1.0 gives -2147483647; 2.0 is cut to the upper limit by the
                // clamp, without which the cast would be undefined.
                const double scaled = std::round(static_cast<double>(SampleFloat(raw + 4 * i)) * 2147483647.0);
                out[i] = static_cast<int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0));
                break;
            }
            default: out[i] = 0; break;
        }
    }
}

void RenderSamplesToInt16(const uint8_t* raw, uint16_t bits, size_t count, int16_t* out) {
    for (size_t i = 0; i < count; ++i) {
        int32_t value;
        // Goes through the 32-bit form one sample at a time, stepping by the sample's width in
        // bytes. Keeping the top 16 bits returns 16-bit samples unchanged and rounds wider ones
        // down, without dither.
        RenderSamplesToInt32(raw + i * ((bits + 7) / 8), bits, 1, &value);
        out[i] = static_cast<int16_t>(value >> 16);
    }
}
