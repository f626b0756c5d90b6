// The muted movie's stream copy (see muted_video_copy.h): libavformat reads the packets of one video
// stream and writes them unchanged into the chosen container. No state; the calling thread or task.
#include "media/muted_video_copy.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/ffmpeg_handles.h"
#include "media/media_internal.h"

namespace {

// Order matters: when no extension matches the source's, the earliest entry whose muxer takes the
// codec is used.
constexpr MutedVideoContainer kContainers[] = {{"mov", "mov"}, {"mp4", "mp4"}, {"ipod", "m4v"}};

// Returns true only if at least one packet was written, so a range that holds no frame counts as a
// failure. The end of the input and a read error both just end the loop.
bool CopyPackets(AVFormatContext* input, AVStream* inStream, AVFormatContext* output, AVStream* outStream,
                 int64_t startHundredths, int64_t durationHundredths) {
    const AVRational hundredths{1, 100};
    // Stream timestamps need not begin at 0, so the range is shifted by the stream's own start.
    // With time base 1/600, start_time 1200, start 250 and duration 100, the copy runs from 1200 +
    // 1500 = 2700 to 1200 + 2100 = 3300.
    const int64_t origin = inStream->start_time != AV_NOPTS_VALUE ? inStream->start_time : 0;
    const int64_t start = origin + av_rescale_q(startHundredths, hundredths, inStream->time_base);
    const int64_t end = origin + av_rescale_q(startHundredths + durationHundredths, hundredths, inStream->time_base);
    if (startHundredths > 0 && av_seek_frame(input, inStream->index, start, AVSEEK_FLAG_BACKWARD) < 0) return false;

    PacketFreer packet;
    if (packet.packet == nullptr) return false;
    int64_t offset = AV_NOPTS_VALUE;
    bool copied = false;
    while (av_read_frame(input, packet.packet) >= 0) {
        AVPacket* read = packet.packet;
        if (read->stream_index != inStream->index) {
            av_packet_unref(read);
            continue;
        }
        // Packets arrive in decode order, so only the decode time can end the loop. With reordered
        // frames, one shown past the end may come before others that are still shown inside the
        // range.
        const int64_t decodeTime = read->dts != AV_NOPTS_VALUE ? read->dts : read->pts;
        const int64_t showTime = read->pts != AV_NOPTS_VALUE ? read->pts : decodeTime;
        if (decodeTime != AV_NOPTS_VALUE && decodeTime >= end) {
            av_packet_unref(read);
            break;
        }
        // Frames shown at or after the end are left out; a copy starts on a keyframe.
        if ((showTime != AV_NOPTS_VALUE && showTime >= end) ||
            (offset == AV_NOPTS_VALUE && (read->flags & AV_PKT_FLAG_KEY) == 0)) {
            av_packet_unref(read);
            continue;
        }
        // The first kept keyframe's show time becomes 0. If it has pts 2700 and dts 2660, they
        // become 0 and -40, and later packets move by the same 2700.
        if (offset == AV_NOPTS_VALUE) offset = showTime != AV_NOPTS_VALUE ? showTime : 0;
        if (read->pts != AV_NOPTS_VALUE) read->pts -= offset;
        if (read->dts != AV_NOPTS_VALUE) read->dts -= offset;
        read->stream_index = outStream->index;
        read->pos = -1;
        // Writing the header may have replaced the output stream's time base, so it is read here
        // and not assumed equal to the input's.
        av_packet_rescale_ts(read, inStream->time_base, outStream->time_base);
        const int written = av_interleaved_write_frame(output, read);
        av_packet_unref(read);
        if (written < 0) return false;
        copied = true;
    }
    return copied;
}

}  // namespace

bool ChooseMutedVideoContainer(int codecId, const std::u16string& sourceExtension, MutedVideoContainer* chosen) {
    const MutedVideoContainer* fallback = nullptr;
    for (const MutedVideoContainer& container : kContainers) {
        // Null when this libavformat build has no such muxer; the entry is then passed over.
        const AVOutputFormat* format = av_guess_format(container.muxer, nullptr, nullptr);
        if (format == nullptr ||
            avformat_query_codec(format, static_cast<AVCodecID>(codecId), FF_COMPLIANCE_NORMAL) != 1)
            continue;
        std::u16string extension;
        for (const char* unit = container.extension; *unit != '\0'; ++unit) extension += static_cast<char16_t>(*unit);
        // The comparison is case-sensitive. For a codec all three take, "m4v" picks "ipod", while
        // "M4V" or "avi" falls back to "mov".
        if (extension == sourceExtension) {
            *chosen = container;
            return true;
        }
        if (fallback == nullptr) fallback = &container;
    }
    if (fallback == nullptr) return false;
    *chosen = *fallback;
    return true;
}

bool CopyMutedVideo(const std::string& sourcePath, int streamIndex, const MutedVideoContainer& container,
                    const std::string& outputPath, int64_t startHundredths, int64_t durationHundredths) {
    InputCloser input;
    if (!OpenMediaSource(sourcePath, &input.context)) return false;
    if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= input.context->nb_streams) return false;
    // Lets the demuxer skip the other streams; CopyPackets still checks each packet's stream
    // index.
    for (unsigned i = 0; i < input.context->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex) input.context->streams[i]->discard = AVDISCARD_ALL;
    AVStream* inStream = input.context->streams[streamIndex];

    bool written = false;
    {
        OutputCloser output;
        if (avformat_alloc_output_context2(&output.context, nullptr, container.muxer, outputPath.c_str()) >= 0) {
            AVStream* outStream = avformat_new_stream(output.context, nullptr);
            if (outStream != nullptr && avcodec_parameters_copy(outStream->codecpar, inStream->codecpar) >= 0) {
                // The source container's tag may be invalid in the new one; 0 lets the muxer
                // choose its own.
                outStream->codecpar->codec_tag = 0;
                outStream->time_base = inStream->time_base;
                outStream->avg_frame_rate = inStream->avg_frame_rate;
                outStream->sample_aspect_ratio = inStream->sample_aspect_ratio;
                if (avio_open(&output.context->pb, outputPath.c_str(), AVIO_FLAG_WRITE) >= 0 &&
                    avformat_write_header(output.context, nullptr) >= 0) {
                    const bool copied = CopyPackets(input.context, inStream, output.context, outStream,
                                                    startHundredths, durationHundredths);
                    // The trailer comes first in the condition so that it is written even after a
                    // failed copy, once the header is out.
                    written = av_write_trailer(output.context) >= 0 && copied;
                }
            }
        }
    }
    // The output's scope has ended by here. The early returns above come before outputPath is
    // touched, so they remove nothing.
    if (!written) std::remove(outputPath.c_str());
    return written;
}
