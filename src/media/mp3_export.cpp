// MP3 export: the LAME set-up (320 kbit/s, quality 2, output rate), the ID3v2 tag, the encode loop
// over the render file in MPEG frames of 1152 frames, the flush, the LAME tag frame written over the
// encoder's empty first frame (its delay and padding let decoders trim the added silence, so the file
// decodes to the render's length) and the move over the output; and the track export that renders
// first (media/export_render.h). Relies on media/lame_library.h,
// media/render_file_input.h and the file layer. Main thread; the render file is read under the
// render-file lock.
#include "media/mp3_export.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/message_by_key.h"
#include "document/progress_overlay.h"
#include "media/export_render.h"
#include "media/lame_library.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"

namespace {

constexpr size_t kFramesPerBlock = 1152;     // one MPEG frame of samples
constexpr size_t kOutputBufferBytes = 147456;

// One encode: the LAME handle, the temporary output and the steps between.
class Mp3Encoding {
public:
    Mp3Encoding(const RenderFileInput& input, uint64_t frameCount) : input_(input), frameCount_(frameCount) {}
    ~Mp3Encoding() {
        if (output_ != nullptr) CloseFile(output_);
        if (flags_ != nullptr) Lame.close(flags_);
    }

    // Creates the output at target; false when it cannot be created.
    bool CreateOutput(const char16_t* target) {
        output_ = OpenFile(target, kFileModeWrite, false, 0);
        return output_ != nullptr;
    }

    bool SetUp() {
        if (frameCount_ < 1 || input_.channels < 1 || input_.channels > 2) return false;
        flags_ = Lame.init();
        if (flags_ == nullptr) return false;
        Lame.setNumSamples(flags_, static_cast<unsigned long>(frameCount_));
        Lame.setInSamplerate(flags_, static_cast<int>(input_.sampleRate));
        Lame.setNumChannels(flags_, input_.channels);
        Lame.setOutSamplerate(flags_, input_.sampleRate <= 44100 ? 44100 : static_cast<int>(input_.sampleRate));
        if (Lame.integerPath) Lame.id3tagAddV2(flags_);
        Lame.setBrate(flags_, 320);
        Lame.setQuality(flags_, 2);
        if (Lame.initParams(flags_) < 0) return false;
        if (Lame.integerPath) {
            std::vector<unsigned char> tag(kOutputBufferBytes);
            const size_t tagBytes = Lame.getId3v2Tag(flags_, tag.data(), tag.size());
            if (tagBytes <= tag.size() && !Write(tag.data(), tagBytes)) return false;
        }
        audioStart_ = std::ftell(output_);
        return audioStart_ >= 0;
    }

    // Writes the finished LAME tag frame over the empty frame the encoder put first, after any ID3v2
    // tag the encoder wrote into its own output. True when written, or when the library offers none.
    bool WriteLametagFrame() {
        if (Lame.getLametagFrame == nullptr) return true;
        std::vector<unsigned char> frame(kOutputBufferBytes);
        const size_t bytes = Lame.getLametagFrame(flags_, frame.data(), frame.size());
        if (bytes == 0) return true;
        if (bytes > frame.size() || fflush(output_) != 0) return false;
        long position = audioStart_;
        const unsigned char* head = head_;
        if (headBytes_ == sizeof(head_) && head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
            const long size = (long{head[6] & 0x7F} << 21) | (long{head[7] & 0x7F} << 14) |
                              (long{head[8] & 0x7F} << 7) | long{head[9] & 0x7F};
            position += 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
        }
        if (std::fseek(output_, position, SEEK_SET) != 0) return false;
        const bool written = std::fwrite(frame.data(), 1, bytes, output_) == bytes;
        return std::fseek(output_, 0, SEEK_END) == 0 && written && fflush(output_) == 0;
    }

    bool Encode() {
        if (SeekFile(input_.file, input_.dataOffset) != nullptr) return false;
        const uint32_t frameBytes = RenderFrameBytes(input_);
        const size_t channels = input_.channels;
        std::vector<uint8_t> raw(kFramesPerBlock * frameBytes);
        std::vector<int32_t> samples(kFramesPerBlock * channels);
        std::vector<int> left(kFramesPerBlock), right(kFramesPerBlock);
        std::vector<int16_t> pairs(kFramesPerBlock * 2);
        std::vector<unsigned char> encoded(kOutputBufferBytes);
        uint64_t remaining = input_.dataFrames;
        uint64_t done = 0;
        while (remaining > 0) {
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(remaining, kFramesPerBlock));
            const size_t frames = ReadRenderFrames(input_, raw.data(), wanted);
            if (frames == 0) break;
            int bytes;
            if (Lame.integerPath) {
                RenderSamplesToInt32(raw.data(), input_.bitsPerSample, frames * channels, samples.data());
                for (size_t i = 0; i < frames; ++i) {
                    left[i] = samples[i * channels];
                    right[i] = channels == 2 ? samples[i * channels + 1] : 0;
                }
                bytes = Lame.encodeBufferInt(flags_, left.data(), right.data(), static_cast<int>(frames),
                                             encoded.data(), static_cast<int>(encoded.size()));
            } else {
                std::vector<int16_t> interleaved(frames * channels);
                RenderSamplesToInt16(raw.data(), input_.bitsPerSample, frames * channels, interleaved.data());
                short* pcm = interleaved.data();
                if (channels == 1) {
                    // The interleaved entry point reads pairs; a mono sample goes with a silent partner.
                    for (size_t i = 0; i < frames; ++i) {
                        pairs[2 * i] = interleaved[i];
                        pairs[2 * i + 1] = 0;
                    }
                    pcm = pairs.data();
                }
                bytes = Lame.encodeBufferInterleaved(flags_, pcm, static_cast<int>(frames), encoded.data(),
                                                     static_cast<int>(encoded.size()));
            }
            if (bytes < 0 || !WriteEncoded(encoded.data(), static_cast<size_t>(bytes))) return false;
            remaining -= frames;
            done += frames;
            SetProgress(static_cast<int32_t>(done * 100 / frameCount_), nullptr, false);
            if (frames < wanted) break;
        }
        const int bytes = Lame.encodeFlush(flags_, encoded.data(), static_cast<int>(encoded.size()));
        if (bytes < 0 || !WriteEncoded(encoded.data(), static_cast<size_t>(bytes))) return false;
        return fflush(output_) == 0 && WriteLametagFrame();
    }

    // Closes the output; false when its last bytes could not be written.
    bool CloseOutput() {
        const bool closed = CloseFile(output_) == nullptr;
        output_ = nullptr;
        return closed;
    }

private:
    bool Write(const void* bytes, size_t count) {
        return count == 0 || WriteBytes(output_, bytes, count) == nullptr;
    }

    // Writes encoder output, keeping its first bytes (an ID3v2 header the encoder may put first).
    bool WriteEncoded(const unsigned char* bytes, size_t count) {
        for (size_t i = 0; i < count && headBytes_ < sizeof(head_); ++i) head_[headBytes_++] = bytes[i];
        return Write(bytes, count);
    }

    const RenderFileInput& input_;
    uint64_t frameCount_;
    lame_global_flags* flags_ = nullptr;
    FILE* output_ = nullptr;
    long audioStart_ = 0;  // where the encoder's output begins in the file
    unsigned char head_[10] = {};
    size_t headBytes_ = 0;
};

int32_t SaveFailed() {
    ShowMessageByKey(0, "ER_DLODLSaveError");
    return -1;
}

}  // namespace

int32_t Mp3EncodeRenderFile(const RenderFileInput& input, uint64_t frameCount, const char16_t* outputPath,
                            const char16_t* progressText) {
    if (LameBind() != 0) return SaveFailed();
    const std::u16string target = std::u16string(outputPath) + u".tmp";
    bool encoded = false;
    {
        Mp3Encoding encoding(input, frameCount);
        if (!encoding.CreateOutput(target.c_str())) return SaveFailed();
        if (encoding.SetUp()) {
            BeginProgress(progressText, 0, 0, 1, false, -1);
            encoded = encoding.Encode();
            EndProgress();
        }
        encoded = encoding.CloseOutput() && encoded;
    }
    // The finished file replaces the output in one step; a failed one is dropped.
    if (!encoded || RenameFile(target.c_str(), outputPath) != nullptr) {
        DeleteFileChecked(target.c_str());
        return SaveFailed();
    }
    return 0;
}

int32_t Mp3Export(const char16_t* outputPath, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                  int32_t track, const NoteSet* range) {
    if (LameBind() != 0) return SaveFailed();
    return ExportThroughRenderFile(Mp3EncodeRenderFile, outputPath, sampleRate, channels, bitsPerSample, track,
                                   range);
}
