// The MP3 decoder: the stream probe, the admission of the file, the byte range of a time range, the
// feed-and-drain loop and the final header; the converter road through the scripting side.
// Relies on media/mpg123_library.h, the file layer, app/recording_commands.h,
// document/progress_overlay.h, scripting/python_library_calls.h and the message boxes. Main thread.
#include "app/mp3_decode.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "app/recording_commands.h"
#include "document/progress_overlay.h"
#include "media/codec_temp_files.h"
#include "media/decoded_wave_header.h"
#include "media/mpg123_library.h"
#include "platform/file_layer.h"
#include "platform/message_text.h"
#include "scripting/python_library_calls.h"

namespace {

constexpr size_t kInputBlockBytes = 16384;
constexpr size_t kOutputBlockBytes = 32768;
// The largest data size a RIFF file can describe after the 46-byte header.
constexpr uint64_t kLargestDecodedBytes = 0xFFFFFFFFull - 48;

// What the probe learns of the stream before decoding.
struct Mp3Probe {
    float durationSeconds = 0.0f;
    int64_t sampleRate = 0;
    int32_t bitsPerSample = 16;
    int32_t channels = 0;
    uint32_t bitRate = 0;    // Layer III only
    uint32_t frameSize = 0;  // Layer III only
};

void ShowKeyText(const char* key, const char* tail) {
    char16_t text[kMessageByKeyUnits];
    LoadString(0, key, text, kMessageByKeyUnits);
    std::u16string message(text);
    for (const char* unit = tail; unit != nullptr && *unit != '\0'; ++unit) {
        message.push_back(static_cast<char16_t>(static_cast<unsigned char>(*unit)));
    }
    ShowMessage(0, message.c_str(), 0);
}

void ShowDecoderError(mpg123_handle* handle, int fallbackCode) {
    const int code = handle != nullptr ? Mpg123.errcode(handle) : fallbackCode;
    ShowKeyText("ER_DLOpeningMP3", Mpg123.plainStrerror(code));
}

// Opens the stream by path, decodes its first frame and reads format, frame info and length.
// False when no format could be found.
bool ProbeStream(mpg123_handle* handle, const std::string& path, Mp3Probe* probe) {
    if (Mpg123.open(handle, path.c_str()) != MPG123_OK) return false;
    Mpg123.seekFrame(handle, 0, SEEK_SET);
    off_t frameNumber = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    if (Mpg123.decodeFrame(handle, &frameNumber, &audio, &bytes) == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        Mpg123.getformat(handle, &rate, &channels, &encoding);
        probe->sampleRate = rate;
        probe->channels = channels;
        mpg123_frameinfo2 info{};
        if (Mpg123.info(handle, &info) == MPG123_OK && info.layer == 3) {
            probe->bitRate = static_cast<uint32_t>(info.bitrate);
            probe->frameSize = static_cast<uint32_t>(info.framesize);
        }
        const off_t length = Mpg123.length(handle);
        if (rate > 0 && length > 0) probe->durationSeconds = static_cast<float>(length) / static_cast<float>(rate);
    }
    Mpg123.close(handle);
    return probe->sampleRate > 0;
}

// One decode with the library: the resources it holds and the steps that use them.
class Mp3Decoding {
public:
    Mp3Decoding(const char16_t* source, const char16_t* output) : source_(source), output_(output) {}
    ~Mp3Decoding() { CleanUp(); }

    int32_t Run(float startSeconds, float endSeconds) {
        if (Mpg123Bind() != 0 || Mpg123.init() != MPG123_OK) {
            ShowKeyText("ER_DLOpeningMP3Inst", nullptr);
            return kMp3LibraryMissing;
        }
        initialised_ = true;
        int error = 0;
        handle_ = Mpg123.create(nullptr, &error);
        if (handle_ == nullptr) {
            ShowDecoderError(nullptr, error);
            return kMp3DecoderFailed;
        }
        std::string sourcePath;
        sourceFile_ = OpenFile(source_, kFileModeRead, false, 0);
        if (sourceFile_ == nullptr || !CodecPath(source_, &sourcePath)) return kMp3CannotOpen;
        // A stream in which no format can be found would give a wave file of rate 0.
        if (!ProbeStream(handle_, sourcePath, &probe_)) {
            ShowDecoderError(handle_, 0);
            return kMp3DecoderFailed;
        }
        const int64_t length = std::max<int64_t>(0, GetFileLength(sourceFile_));

        if (!DLOpenAudioFile(source_, 1)) return kMp3OpenDeclined;

        int64_t startByte = 0;
        int64_t endByte = length;
        const float duration = probe_.durationSeconds;
        if (duration > 0.0f) {
            if (startSeconds > 0.0f && startSeconds < duration) {
                startByte = static_cast<int64_t>(startSeconds * static_cast<float>(length) / duration);
            }
            if (endSeconds > 0.0f) {
                endByte = std::min(static_cast<int64_t>(endSeconds * static_cast<float>(length) / duration), length);
            }
        }

        char16_t progressText[256];
        LoadString(0, "MGS_QDMP3open", progressText, 256);
        BeginProgress(progressText, 0, 0, 1, false, -1);
        progressShown_ = true;
        outputFile_ = OpenFile(output_, kFileModeWrite, false, 0);
        if (outputFile_ == nullptr) return kMp3CannotOpen;
        const uint8_t placeholder[kDecodedWaveHeaderBytes] = {};
        if (WriteBytes(outputFile_, placeholder, sizeof(placeholder)) != nullptr) return kMp3CannotOpen;

        if (Mpg123.openFeed(handle_) != MPG123_OK) {
            ShowDecoderError(handle_, 0);
            return kMp3DecoderFailed;
        }
        streamOpen_ = true;
        if (startByte >= 1 && SeekFile(sourceFile_, startByte) != nullptr) return kMp3CannotOpen;
        const int32_t fed = Feed(endByte - startByte);
        if (fed != 0) return fed;

        const uint16_t channels = probe_.channels == 2 ? 2 : 1;
        uint8_t header[kDecodedWaveHeaderBytes];
        BuildDecodedWaveHeader(header, channels, static_cast<uint32_t>(probe_.sampleRate), 16,
                               static_cast<uint32_t>(decodedBytes_));
        if (SeekFile(outputFile_, 0) != nullptr || WriteBytes(outputFile_, header, sizeof(header)) != nullptr) {
            return kMp3CannotOpen;
        }
        return 0;
    }

private:
    // Feeds the source from its current position until rangeBytes have been fed (one block when the
    // range is empty) or the source ends, writing every decoded block. 0 or a failure code.
    int32_t Feed(int64_t rangeBytes) {
        std::vector<unsigned char> input(kInputBlockBytes);
        std::vector<unsigned char> decoded(kOutputBlockBytes);
        int64_t fedBytes = 0;
        for (;;) {
            const size_t got = kInputBlockBytes - ReadBytes(sourceFile_, input.data(), kInputBlockBytes);
            if (got == 0) break;
            size_t done = 0;
            int result = Mpg123.decode(handle_, input.data(), got, decoded.data(), kOutputBlockBytes, &done);
            for (;;) {
                if (done > kLargestDecodedBytes || decodedBytes_ + done > kLargestDecodedBytes) {
                    ShowDecoderError(handle_, 0);
                    return kMp3DecoderFailed;
                }
                if (done > 0 && WriteBytes(outputFile_, decoded.data(), done) != nullptr) return kMp3CannotOpen;
                decodedBytes_ += done;
                if (result == MPG123_ERR) {
                    ShowDecoderError(handle_, 0);
                    return kMp3DecoderFailed;
                }
                // Drain what the decoder holds until it asks for input; any other state ends the
                // drain, so the loop always moves on.
                if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
                if (result == MPG123_OK && done == 0) break;
                done = 0;
                result = Mpg123.decode(handle_, nullptr, 0, decoded.data(), kOutputBlockBytes, &done);
            }
            fedBytes += static_cast<int64_t>(got);
            if (rangeBytes <= 0 || fedBytes >= rangeBytes) break;
            SetProgress(static_cast<int32_t>(fedBytes * 100 / rangeBytes), nullptr, false);
        }
        return 0;
    }

    void CleanUp() {
        if (outputFile_ != nullptr) CloseFile(outputFile_);
        if (sourceFile_ != nullptr) CloseFile(sourceFile_);
        outputFile_ = sourceFile_ = nullptr;
        if (handle_ != nullptr) {
            if (streamOpen_) Mpg123.close(handle_);
            Mpg123.destroy(handle_);
            handle_ = nullptr;
        }
        if (initialised_) Mpg123.exit();
        initialised_ = false;
        if (progressShown_) EndProgress();
        progressShown_ = false;
    }

    const char16_t* source_;
    const char16_t* output_;
    Mp3Probe probe_;
    mpg123_handle* handle_ = nullptr;
    FILE* sourceFile_ = nullptr;
    FILE* outputFile_ = nullptr;
    uint64_t decodedBytes_ = 0;
    bool initialised_ = false;
    bool streamOpen_ = false;
    bool progressShown_ = false;
};

}  // namespace

int32_t Mp3DecodeToWave(const char16_t* source, const char16_t* output, int32_t useConverter,
                        float startSeconds, float endSeconds) {
    if (useConverter != 0) {
        return ConvertMp3ToWave(source, output) ? 0 : kMp3ConverterFailed;
    }
    int32_t result = 0;
    {
        Mp3Decoding decoding(source, output);
        result = decoding.Run(startSeconds, endSeconds);
    }
    // The open failure is reported once everything is closed again.
    if (result == kMp3CannotOpen) ShowMessageByKey(0, "ER_DLOpeningErrOnMac");
    return result;
}
