// FLAC export: the stream encoder set up over our own write, seek and tell callbacks (so the file
// stays ours to close and remove), the block loop over the render file, the final move, and the
// track export that renders first (media/export_render.h). Relies on libFLAC,
// media/render_file_input.h and media/codec_temp_files.h. Main thread; the render file is read under
// the render-file lock.
#include "media/flac_export.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <FLAC/stream_encoder.h>

#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "document/progress_overlay.h"
#include "media/export_render.h"
#include "media/codec_temp_files.h"
#include "platform/character_classes.h"
#include "platform/file_layer.h"
#include "platform/text_conversion.h"
#include "platform/wide_format.h"

namespace {

constexpr size_t kFramesPerBlock = 1024;

// The encoder writes through these callbacks, so the stream stays ours to close and remove.
FLAC__StreamEncoderWriteStatus WriteEncoded(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                            uint32_t, uint32_t, void* clientData) {
    FILE* file = static_cast<FILE*>(clientData);
    return fwrite(buffer, 1, bytes, file) == bytes ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                   : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

FLAC__StreamEncoderSeekStatus SeekEncoded(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* clientData) {
    FILE* file = static_cast<FILE*>(clientData);
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
                                                                   : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
}

FLAC__StreamEncoderTellStatus TellEncoded(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* clientData) {
    const off_t position = ftello(static_cast<FILE*>(clientData));
    if (position < 0) return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    *offset = static_cast<FLAC__uint64>(position);
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// FLAC width of a render width: floats become 24-bit integers.
uint32_t FlacBits(uint16_t renderBits) {
    return renderBits == 32 ? 24 : renderBits;
}

// Converts count render samples into FLAC integers of FlacBits width.
void ToFlacSamples(const uint8_t* raw, uint16_t bits, size_t count, int32_t* out) {
    RenderSamplesToInt32(raw, bits, count, out);
    const int shift = 32 - static_cast<int>(FlacBits(bits));
    for (size_t i = 0; i < count; ++i) out[i] >>= shift;
}

// Opens the file the stream is encoded into: beside the output, or in the temporary folder.
FILE* CreateEncodeTarget(const char16_t* outputPath, std::string* path) {
    if (HasNonLatin1Chars(outputPath)) return CreateExclusiveTempFile(u"__tflac_out__.flac", path);
    if (!CodecPath(outputPath, path)) return nullptr;
    *path += ".tmp";
    return fopen(path->c_str(), "w+b");
}

int32_t SaveFailed() {
    ShowMessageByKey(0, "ER_DLODLSaveError");
    return -1;
}

// Runs the encoder over the render file into target. 1 done, 0 failed, -1 refused at start (the
// status message has been shown).
int32_t EncodeInto(FILE* target, const RenderFileInput& input, uint64_t frameCount) {
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr) return 0;
    const uint64_t frames = std::min<uint64_t>(frameCount, input.dataFrames);
    const bool accepted = FLAC__stream_encoder_set_verify(encoder, true) &&
                          FLAC__stream_encoder_set_compression_level(encoder, 5) &&
                          FLAC__stream_encoder_set_channels(encoder, input.channels) &&
                          FLAC__stream_encoder_set_bits_per_sample(encoder, FlacBits(input.bitsPerSample)) &&
                          FLAC__stream_encoder_set_sample_rate(encoder, input.sampleRate) &&
                          FLAC__stream_encoder_set_total_samples_estimate(encoder, frames);
    const uint16_t bits = input.bitsPerSample;
    bool ok = accepted && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (ok) {
        const FLAC__StreamEncoderInitStatus status =
            FLAC__stream_encoder_init_stream(encoder, WriteEncoded, SeekEncoded, TellEncoded, nullptr, target);
        if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
            char16_t text[512];
            fb_swprintf(text, 512, u"ERROR: initializing encoder: %s\n",
                        TextToUnicode(FLAC__StreamEncoderInitStatusString[status], 0, 0));
            ShowMessage(0, text, 0);
            FLAC__stream_encoder_delete(encoder);
            return -1;
        }
        if (frames > 0 && SeekFile(input.file, input.dataOffset) != nullptr) ok = false;
        const size_t channels = input.channels;
        std::vector<uint8_t> raw(kFramesPerBlock * RenderFrameBytes(input));
        std::vector<int32_t> samples(kFramesPerBlock * channels);
        uint64_t done = 0;
        while (ok && done < frames) {
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(frames - done, kFramesPerBlock));
            if (ReadRenderFrames(input, raw.data(), wanted) != wanted) {
                ok = false;
                break;
            }
            ToFlacSamples(raw.data(), bits, wanted * channels, samples.data());
            ok = FLAC__stream_encoder_process_interleaved(encoder, samples.data(), static_cast<uint32_t>(wanted));
            done += wanted;
            SetProgress(static_cast<int32_t>(done * 100 / frames), nullptr, false);
        }
        ok = FLAC__stream_encoder_finish(encoder) && ok;
    }
    FLAC__stream_encoder_delete(encoder);
    return ok ? 1 : 0;
}

}  // namespace

int32_t FlacEncodeRenderFile(const RenderFileInput& input, uint64_t frameCount, const char16_t* outputPath,
                             const char16_t* progressText) {
    std::string targetPath;
    FILE* target = CreateEncodeTarget(outputPath, &targetPath);
    if (target == nullptr) return SaveFailed();
    BeginProgress(progressText, 0, 0, 1, false, -1);
    const int32_t encoded = EncodeInto(target, input, frameCount);
    const bool closed = fclose(target) == 0;
    EndProgress();
    if (encoded == 1 && closed && MoveFileOver(targetPath, outputPath)) return 0;
    unlink(targetPath.c_str());
    if (encoded == -1) return -1;
    return SaveFailed();
}

int32_t FlacExport(const char16_t* outputPath, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                   int32_t track, const NoteSet* range) {
    return ExportThroughRenderFile(FlacEncodeRenderFile, outputPath, sampleRate, channels, bitsPerSample, track,
                                   range);
}
