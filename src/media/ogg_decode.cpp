// The Ogg Vorbis decoder: vorbisfile opened on the source (or its temporary copy), the 46-byte header
// from the stream's info and length, and the 4096-byte read loop.
// Relies on libvorbisfile, media/codec_temp_files.h, media/decoded_wave_header.h and the file layer.
// Main thread.
#include "media/ogg_decode.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "platform/message_by_key.h"
#include "document/progress_overlay.h"
#include "media/codec_temp_files.h"
#include "media/decoded_wave_header.h"
#include "platform/character_classes.h"
#include "platform/file_layer.h"
#include "platform/message_text.h"

namespace {

constexpr int kReadBlockBytes = 4096;

// Decodes the opened stream into output; 0, or the negative result of the read or write that failed.
int32_t WriteStream(OggVorbis_File* stream, FILE* output) {
    const vorbis_info* info = ov_info(stream, -1);
    const uint16_t channels = info != nullptr ? static_cast<uint16_t>(info->channels) : 0;
    const uint32_t rate = info != nullptr ? static_cast<uint32_t>(info->rate) : 0;
    const ogg_int64_t total = ov_pcm_total(stream, -1);
    const uint64_t dataBytes = total > 0 ? static_cast<uint64_t>(total) * channels * 2 : 0;
    uint8_t header[kDecodedWaveHeaderBytes];
    BuildDecodedWaveHeader(header, channels, rate, 16, static_cast<uint32_t>(dataBytes));
    if (WriteBytes(output, header, sizeof(header)) != nullptr) return -1;
    char block[kReadBlockBytes];
    for (;;) {
        int section = 0;
        const long got = ov_read(stream, block, kReadBlockBytes, 0, 2, 1, &section);
        if (got == 0) return 0;
        if (got < 0) return static_cast<int32_t>(got);
        if (WriteBytes(output, block, static_cast<uint64_t>(got)) != nullptr) return -1;
    }
}

}  // namespace

int32_t OggDecodeToWave(const char16_t* source, const char16_t* output, int32_t unusedFlag) {
    (void)unusedFlag;
    char16_t progressText[256];
    LoadString(0, "MGS_QDvorbisopen", progressText, 256);
    BeginProgress(progressText, 0, 0, 1, false, -1);

    std::string decodePath;
    std::string temporaryCopy;
    bool pathReady;
    if (HasNonLatin1Chars(source)) {
        pathReady = CopyToTempFolder(source, u"__togg_in__.ogg", &temporaryCopy);
        decodePath = temporaryCopy;
    } else {
        pathReady = CodecPath(source, &decodePath);
    }

    int32_t result = -1;
    OggVorbis_File stream;
    if (pathReady && ov_fopen(decodePath.c_str(), &stream) == 0) {
        FILE* outputFile = OpenFile(output, kFileModeWrite, false, 0);
        if (outputFile != nullptr) {
            result = WriteStream(&stream, outputFile);
            if (CloseFile(outputFile) != nullptr && result == 0) result = -1;
        }
        ov_clear(&stream);
    }
    if (!temporaryCopy.empty()) unlink(temporaryCopy.c_str());

    EndProgress();
    if (result < 0) ShowMessageByKey(0, "ER_DLOpeningErrOnMac");
    return result;
}
