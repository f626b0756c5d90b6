// Decoding one audio track of a media file into an extensible wave file (see audio_track_decode.h):
// demux with libavformat, decode with libavcodec, convert with libswresample (set up from the first
// decoded frame and again whenever a frame's channels, format or rate change), write through the file
// layer, then patch the RIFF and "data" sizes.
// No state; the calling thread (the picture copy of the same import may run on another task).
#include "media/audio_track_decode.h"

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "media/ffmpeg_handles.h"
#include "media/media_internal.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"

namespace {

constexpr uint32_t kOutputFrameBytes = kImportChannels * kImportBitsPerSample / 8;
// Largest "data" size that still leaves the RIFF size within 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kExtensibleHeaderBytes - 8);
constexpr uint32_t kWriteBufferBytes = 0x10000;

// The extensible header for dataBytes of 16-bit stereo 44100 Hz PCM.
void BuildExtensibleHeader(uint8_t* header, uint32_t dataBytes) {
    std::memcpy(header, "RIFF", 4);
    PutUInt32LE(header + 4, kExtensibleHeaderBytes - 8 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutUInt32LE(header + 16, 40);
    PutUInt16LE(header + 20, 0xFFFE);
    PutUInt16LE(header + 22, kImportChannels);
    PutUInt32LE(header + 24, kImportSampleRate);
    PutUInt32LE(header + 28, kImportSampleRate * kOutputFrameBytes);
    PutUInt16LE(header + 32, kOutputFrameBytes);
    PutUInt16LE(header + 34, kImportBitsPerSample);
    PutUInt16LE(header + 36, 22);
    PutUInt16LE(header + 38, kImportBitsPerSample);
    PutUInt32LE(header + 40, 3);  // front left and right
    // KSDATAFORMAT_SUBTYPE_PCM
    static constexpr uint8_t kPcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    std::memcpy(header + 44, kPcmGuid, 16);
    std::memcpy(header + 60, "data", 4);
    PutUInt32LE(header + 64, dataBytes);
}

// The conversion from decoded frames to the output file; counts the bytes written.
class TrackWriter {
public:
    TrackWriter(FILE* file, AVCodecContext* decoder) : file_(file), decoder_(decoder) {}
    ~TrackWriter() { av_channel_layout_uninit(&inputLayout_); }
    TrackWriter(const TrackWriter&) = delete;
    TrackWriter& operator=(const TrackWriter&) = delete;

    // Converts and writes one decoded frame (null: the resampler's remaining samples). A frame whose
    // channels, sample format or rate differ from the ones the resampler was set up for (a stream may
    // change them from one frame to the next) first drains the resampler and sets it up again for the
    // new frame. False on a conversion or write failure.
    bool Write(const AVFrame* frame) {
        if (frame != nullptr && resampler_.context != nullptr && !SameInput(frame)) {
            if (!Convert(nullptr)) return false;
            swr_free(&resampler_.context);
        }
        if (frame != nullptr && resampler_.context == nullptr && !OpenResampler(frame)) return false;
        return Convert(frame);
    }

    uint32_t DataBytes() const { return static_cast<uint32_t>(dataBytes_); }

private:
    // Converts one frame (null: the resampler's remaining samples) with the resampler as it is set up
    // and writes the result.
    bool Convert(const AVFrame* frame) {
        if (resampler_.context == nullptr) return true;
        const int inputFrames = frame != nullptr ? frame->nb_samples : 0;
        const int capacity = swr_get_out_samples(resampler_.context, inputFrames);
        if (capacity < 0) return false;
        if (capacity == 0) return true;
        samples_.resize(static_cast<size_t>(capacity) * kOutputFrameBytes);
        uint8_t* output = samples_.data();
        const int converted =
            swr_convert(resampler_.context, &output, capacity,
                        frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputFrames);
        if (converted < 0) return false;
        uint64_t bytes = static_cast<uint64_t>(converted) * kOutputFrameBytes;
        // A track too long for a wave file's 32-bit sizes ends where they end.
        if (dataBytes_ + bytes > kMaxDataBytes) {
            bytes = (kMaxDataBytes - dataBytes_) / kOutputFrameBytes * kOutputFrameBytes;
        }
        if (bytes > 0 && WriteBytes(file_, samples_.data(), bytes) != nullptr) return false;
        dataBytes_ += bytes;
        return true;
    }

    // Whether the frame has the channels, sample format and rate the resampler was set up for.
    bool SameInput(const AVFrame* frame) const {
        return frame->format == inputFormat_ && frame->sample_rate == inputRate_ &&
               av_channel_layout_compare(&frame->ch_layout, &inputLayout_) == 0;
    }

    bool OpenResampler(const AVFrame* frame) {
        if (frame->sample_rate < 1 || frame->sample_rate > kMaxImportSourceRate) return false;
        av_channel_layout_uninit(&inputLayout_);
        if (av_channel_layout_copy(&inputLayout_, &frame->ch_layout) < 0) return false;
        inputFormat_ = frame->format;
        inputRate_ = frame->sample_rate;
        AVChannelLayout input{};
        if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0) {
            if (av_channel_layout_copy(&input, &frame->ch_layout) < 0) return false;
        } else {
            const int channels = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels
                                                                   : decoder_->ch_layout.nb_channels;
            if (channels <= 0) return false;
            av_channel_layout_default(&input, channels);
        }
        AVChannelLayout output = AV_CHANNEL_LAYOUT_STEREO;
        const int allocated = swr_alloc_set_opts2(&resampler_.context, &output, AV_SAMPLE_FMT_S16, kImportSampleRate,
                                                  &input, static_cast<AVSampleFormat>(frame->format),
                                                  frame->sample_rate, 0, nullptr);
        const int inputChannels = input.nb_channels;
        av_channel_layout_uninit(&input);
        if (allocated < 0) return false;
        if (inputChannels == 1) {
            // One channel goes to both sides unchanged, not lowered as a centre channel would be.
            const double matrix[2] = {1.0, 1.0};
            if (swr_set_matrix(resampler_.context, matrix, 1) < 0) return false;
        }
        return swr_init(resampler_.context) >= 0;
    }

    FILE* file_;
    AVCodecContext* decoder_;
    ResamplerFreer resampler_;
    // What the resampler was set up for: the frame's own layout, format and rate as they came.
    AVChannelLayout inputLayout_{};
    int inputFormat_ = -1;
    int inputRate_ = 0;
    std::vector<uint8_t> samples_;
    uint64_t dataBytes_ = 0;
};

// Hands every frame the decoder has ready to the writer. False when writing failed.
bool DrainDecoder(AVCodecContext* decoder, AVFrame* frame, TrackWriter* writer) {
    for (;;) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (received < 0) return true;  // a frame that cannot be decoded is skipped
        const bool written = writer->Write(frame);
        av_frame_unref(frame);
        if (!written) return false;
    }
}

}  // namespace

bool DecodeAudioTrackToExtensible(const std::string& sourcePath, uint32_t trackNumber,
                                  const char16_t* extensiblePath) {
    InputCloser source;
    if (!OpenMediaSource(sourcePath, &source.context)) return false;
    int streamIndex = -1;
    uint32_t audioSeen = 0;
    for (unsigned i = 0; i < source.context->nb_streams; ++i) {
        AVStream* stream = source.context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && audioSeen++ == trackNumber) {
            streamIndex = static_cast<int>(i);
        } else {
            stream->discard = AVDISCARD_ALL;
        }
    }
    if (streamIndex < 0) return false;
    const AVCodecParameters* parameters = source.context->streams[streamIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) return false;
    CodecFreer decoder;
    decoder.context = avcodec_alloc_context3(codec);
    if (decoder.context == nullptr || avcodec_parameters_to_context(decoder.context, parameters) < 0 ||
        avcodec_open2(decoder.context, codec, nullptr) < 0)
        return false;

    FILE* file = OpenFile(extensiblePath, kFileModeWrite, false, kWriteBufferBytes);
    if (file == nullptr) return false;
    uint8_t header[kExtensibleHeaderBytes];
    BuildExtensibleHeader(header, 0);
    bool written = WriteBytes(file, header, kExtensibleHeaderBytes) == nullptr;

    TrackWriter writer(file, decoder.context);
    PacketFreer packet;
    FrameFreer frame;
    written = written && packet.packet != nullptr && frame.frame != nullptr;
    // A read error ends the track like the end of the file: what was read is kept.
    while (written && av_read_frame(source.context, packet.packet) >= 0) {
        if (packet.packet->stream_index == streamIndex) {
            // A packet the decoder refuses is skipped; the frames already decoded still count.
            avcodec_send_packet(decoder.context, packet.packet);
            written = DrainDecoder(decoder.context, frame.frame, &writer);
        }
        av_packet_unref(packet.packet);
    }
    if (written) {
        avcodec_send_packet(decoder.context, nullptr);
        written = DrainDecoder(decoder.context, frame.frame, &writer) && writer.Write(nullptr);
    }

    if (CloseFile(file) != nullptr || !written) return false;
    // The sizes are patched through an unbuffered open: a buffered file is written strictly in sequence.
    file = OpenFile(extensiblePath, kFileModeReadWrite, false, 0);
    if (file == nullptr) return false;
    BuildExtensibleHeader(header, writer.DataBytes());
    written = WriteBytes(file, header, kExtensibleHeaderBytes) == nullptr;
    if (CloseFile(file) != nullptr) written = false;
    return written;
}
