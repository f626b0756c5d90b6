// Ogg Vorbis export: the VBR set-up, the three header packets, the analysis loop over the render file
// in blocks of 1024 frames, the Ogg pages, the move over the output, and the track export that renders
// first (media/export_render.h). Relies on libvorbis, libogg, media/render_file_input.h and
// media/codec_temp_files.h. Main thread; the render file is read under the render-file lock.
#include "media/ogg_export.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "platform/message_by_key.h"
#include "document/progress_overlay.h"
#include "media/export_render.h"
#include "media/codec_temp_files.h"
#include "platform/character_classes.h"
#include "platform/file_layer.h"

namespace {

constexpr size_t kFramesPerBlock = 1024;

FILE* CreateEncodeTarget(const char16_t* outputPath, std::string* path) {
    if (HasNonLatin1Chars(outputPath)) return CreateExclusiveTempFile(u"__togg_out__.ogg", path);
    if (!CodecPath(outputPath, path)) return nullptr;
    *path += ".tmp";
    return fopen(path->c_str(), "wb");
}

bool WritePage(FILE* file, const ogg_page& page) {
    return fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) == static_cast<size_t>(page.header_len) &&
           fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
}

// The libvorbis and libogg state of one export, cleared in reverse order of set-up.
class VorbisEncoding {
public:
    VorbisEncoding() { vorbis_info_init(&info_); }
    ~VorbisEncoding() {
        if (streamStarted_) {
            ogg_stream_clear(&stream_);
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&dsp_);
            vorbis_comment_clear(&comment_);
        }
        vorbis_info_clear(&info_);
    }

    int InitVbr(uint16_t channels, uint32_t rate) {
        return vorbis_encode_init_vbr(&info_, channels, static_cast<long>(rate), 0.8f);
    }

    // Starts the stream and writes the three header packets. False when a page cannot be written.
    bool WriteHeaders(FILE* file) {
        vorbis_comment_init(&comment_);
        vorbis_analysis_init(&dsp_, &info_);
        vorbis_block_init(&dsp_, &block_);
        srand(static_cast<unsigned>(time(nullptr)));
        ogg_stream_init(&stream_, rand());
        streamStarted_ = true;
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp_, &comment_, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream_, &header);
        ogg_stream_packetin(&stream_, &headerComment);
        ogg_stream_packetin(&stream_, &headerCode);
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page) != 0) {
            if (!WritePage(file, page)) return false;
        }
        return true;
    }

    // Feeds the render file's frames, then the end of the stream; writes every page. False on a
    // failed read position or write.
    bool Encode(const RenderFileInput& input, uint64_t frameCount, FILE* file) {
        if (SeekFile(input.file, input.dataOffset) != nullptr) return false;
        const size_t channels = input.channels;
        std::vector<uint8_t> raw(kFramesPerBlock * RenderFrameBytes(input));
        std::vector<float> samples(kFramesPerBlock * channels);
        uint64_t remaining = input.dataFrames;
        uint64_t done = 0;
        bool endOfStream = false;
        while (!endOfStream) {
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(remaining, kFramesPerBlock));
            const size_t frames = ReadRenderFrames(input, raw.data(), wanted);
            // Every pass hands the analysis frames or the end of the stream, so the loop always ends.
            if (frames == 0) {
                remaining = 0;
                vorbis_analysis_wrote(&dsp_, 0);
            } else {
                RenderSamplesToFloat(raw.data(), input.bitsPerSample, frames * channels, samples.data());
                float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(kFramesPerBlock));
                for (size_t i = 0; i < frames; ++i) {
                    for (size_t c = 0; c < channels; ++c) buffer[c][i] = samples[i * channels + c];
                }
                vorbis_analysis_wrote(&dsp_, static_cast<int>(frames));
                remaining = frames < wanted ? 0 : remaining - frames;
                done += frames;
                if (frameCount > 0) SetProgress(static_cast<int32_t>(std::min<uint64_t>(done * 100 / frameCount, 100)), nullptr, false);
            }
            while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
                vorbis_analysis(&block_, nullptr);
                vorbis_bitrate_addblock(&block_);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) {
                    ogg_stream_packetin(&stream_, &packet);
                    ogg_page page;
                    while (!endOfStream && ogg_stream_pageout(&stream_, &page) != 0) {
                        if (!WritePage(file, page)) return false;
                        if (ogg_page_eos(&page) != 0) endOfStream = true;
                    }
                }
            }
        }
        return true;
    }

private:
    vorbis_info info_;
    vorbis_comment comment_;
    vorbis_dsp_state dsp_;
    vorbis_block block_;
    ogg_stream_state stream_;
    bool streamStarted_ = false;
};

int32_t SaveFailed(int32_t code) {
    ShowMessageByKey(0, "ER_DLODLSaveError");
    return code;
}

}  // namespace

int32_t OggEncodeRenderFile(const RenderFileInput& input, uint64_t frameCount, const char16_t* outputPath,
                            const char16_t* progressText) {
    std::string targetPath;
    FILE* target = CreateEncodeTarget(outputPath, &targetPath);
    if (target == nullptr) return SaveFailed(-1);
    int32_t result = 0;
    {
        VorbisEncoding encoding;
        const int initResult = input.channels > 0 ? encoding.InitVbr(input.channels, input.sampleRate) : OV_EINVAL;
        if (initResult != 0) {
            result = initResult;
        } else {
            BeginProgress(progressText, 0, 0, 1, false, -1);
            if (!encoding.WriteHeaders(target) || !encoding.Encode(input, frameCount, target)) result = -1;
            EndProgress();
        }
    }
    const bool closed = fclose(target) == 0;
    if (result == 0 && closed && MoveFileOver(targetPath, outputPath)) return 0;
    unlink(targetPath.c_str());
    return SaveFailed(result != 0 ? result : -1);
}

int32_t OggExport(const char16_t* outputPath, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                  int32_t track, const NoteSet* range) {
    return ExportThroughRenderFile(OggEncodeRenderFile, outputPath, sampleRate, channels, bitsPerSample, track,
                                   range);
}
