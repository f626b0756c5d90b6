// The FLAC decoder: the stream decoder with MD5 checking, its metadata, write and error callbacks, and
// the wave file they fill. The callbacks never throw and report failure by aborting the decode.
// Relies on libFLAC, media/codec_temp_files.h, media/decoded_wave_header.h and the file layer.
// Main thread.
#include "media/flac_decode.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <FLAC/stream_decoder.h>

#include "platform/message_by_key.h"
#include "document/progress_overlay.h"
#include "media/codec_temp_files.h"
#include "media/decoded_wave_header.h"
#include "platform/character_classes.h"
#include "platform/file_layer.h"
#include "platform/message_text.h"

namespace {

// What the callbacks learn and where they write. Owned by FlacDecodeToWave for one decode.
struct FlacDecodeState {
    FILE* output = nullptr;
    uint64_t totalSamples = 0;  // from STREAMINFO; 0 = not known
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
    bool headerWritten = false;
    bool writeFailed = false;
    std::vector<uint8_t> frameBytes;  // one frame's interleaved output, kept between frames
};

// Bytes of one output sample: the stream's width rounded up to whole bytes.
uint32_t OutputBytesPerSample(uint32_t bits) {
    return (bits + 7) / 8;
}

FLAC__StreamDecoderWriteStatus WriteFrame(const FLAC__StreamDecoder* decoder, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* clientData) {
    (void)decoder;
    FlacDecodeState* state = static_cast<FlacDecodeState*>(clientData);
    const uint32_t channels = state->channels;
    // Only mono and stereo streams of known length can be written as the fepping input.
    if (state->totalSamples == 0 || channels == 0 || channels > 2 || frame->header.channels != channels ||
        buffer[0] == nullptr || (channels == 2 && buffer[1] == nullptr)) {
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const uint32_t sampleBytes = OutputBytesPerSample(state->bitsPerSample);
    if (sampleBytes == 0 || sampleBytes > 4) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    if (frame->header.number.sample_number == 0 && !state->headerWritten) {
        const uint32_t blockAlign = sampleBytes * channels;
        uint8_t header[kDecodedWaveHeaderBytes];
        BuildDecodedWaveHeader(header, static_cast<uint16_t>(channels), state->sampleRate,
                               static_cast<uint16_t>(sampleBytes * 8),
                               static_cast<uint32_t>(blockAlign * state->totalSamples));
        if (WriteBytes(state->output, header, sizeof(header)) != nullptr) {
            state->writeFailed = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        state->headerWritten = true;
    }
    // Widths that are not whole bytes move up to the next whole byte; 8-bit wave samples are unsigned.
    const uint32_t shift = sampleBytes * 8 - state->bitsPerSample;
    const uint32_t blockSize = frame->header.blocksize;
    state->frameBytes.resize(static_cast<size_t>(blockSize) * channels * sampleBytes);
    uint8_t* out = state->frameBytes.data();
    for (uint32_t i = 0; i < blockSize; ++i) {
        for (uint32_t channel = 0; channel < channels; ++channel) {
            uint32_t value = static_cast<uint32_t>(buffer[channel][i]) << shift;
            if (sampleBytes == 1) value += 128;
            for (uint32_t k = 0; k < sampleBytes; ++k) *out++ = static_cast<uint8_t>(value >> (8 * k));
        }
    }
    if (WriteBytes(state->output, state->frameBytes.data(), state->frameBytes.size()) != nullptr) {
        state->writeFailed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ReadMetadata(const FLAC__StreamDecoder* decoder, const FLAC__StreamMetadata* metadata, void* clientData) {
    (void)decoder;
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    FlacDecodeState* state = static_cast<FlacDecodeState*>(clientData);
    state->totalSamples = metadata->data.stream_info.total_samples;
    state->sampleRate = metadata->data.stream_info.sample_rate;
    state->channels = metadata->data.stream_info.channels;
    state->bitsPerSample = metadata->data.stream_info.bits_per_sample;
}

void ReportError(const FLAC__StreamDecoder* decoder, FLAC__StreamDecoderErrorStatus status, void* clientData) {
    // Damaged frames are skipped by the decoder; the result shows in the MD5 check at the end.
    (void)decoder;
    (void)status;
    (void)clientData;
}

// Runs the decoder over the file at path into state; true after a complete, verified decode.
bool DecodeFile(const std::string& path, int32_t container, FlacDecodeState* state) {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr) return false;
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    const FLAC__StreamDecoderInitStatus status =
        container == kFlacInOgg
            ? FLAC__stream_decoder_init_ogg_file(decoder, path.c_str(), WriteFrame, ReadMetadata, ReportError, state)
            : FLAC__stream_decoder_init_file(decoder, path.c_str(), WriteFrame, ReadMetadata, ReportError, state);
    bool decoded = false;
    if (status == FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder) != 0;
        // finish reports a mismatch between the decoded samples and the stream's MD5 signature.
        decoded = (FLAC__stream_decoder_finish(decoder) != 0) && decoded;
    }
    FLAC__stream_decoder_delete(decoder);
    return decoded && state->headerWritten && !state->writeFailed;
}

}  // namespace

int32_t FlacDecodeToWave(const char16_t* source, int32_t container, const char16_t* output, int32_t unusedFlag) {
    (void)unusedFlag;
    char16_t progressText[256];
    LoadString(0, "MGS_QDFLACopen", progressText, 256);
    BeginProgress(progressText, 0, 0, 1, false, -1);

    std::string decodePath;
    std::string temporaryCopy;
    bool pathReady;
    if (HasNonLatin1Chars(source)) {
        pathReady = CopyToTempFolder(source, u"__tflac_in__.flac", &temporaryCopy);
        decodePath = temporaryCopy;
    } else {
        pathReady = CodecPath(source, &decodePath);
    }

    bool decoded = false;
    FILE* outputFile = pathReady ? OpenFile(output, kFileModeWrite, false, 0) : nullptr;
    if (outputFile != nullptr) {
        FlacDecodeState state;
        state.output = outputFile;
        decoded = DecodeFile(decodePath, container, &state);
        decoded = (CloseFile(outputFile) == nullptr) && decoded;
    }
    if (!temporaryCopy.empty()) unlink(temporaryCopy.c_str());

    EndProgress();
    if (!decoded) {
        ShowMessageByKey(0, "ER_DLOpeningErrOnMac");
        return -1;
    }
    return 0;
}
