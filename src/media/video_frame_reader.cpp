// The movie picture reader (see video_frame_reader.h). A picture's movie time is its best-effort
// timestamp less the stream's start time; a picture without a timestamp follows the one before by the
// stream's frame duration. No shared state; one thread per reader.
#include "media/video_frame_reader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "media/media_internal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

// Decodes a movie's pictures in order and turns the wanted ones into RGBA. Open fills a fresh
// State, and DecodeNext then pulls packets from the demuxer, feeds the decoder and shifts each
// finished picture from scratch to latest and from latest to previous. SeekBefore moves the
// demuxer and drops both kept pictures, so DecodeNext must run again before a conversion can
// succeed. Only ConvertLatest and ConvertPrevious touch pixels, through one scaler they share.
// State exists only while a movie is open, and the getters answer 0 or false without it.
struct VideoFrameReader::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* latest = nullptr;
    AVFrame* previous = nullptr;
    AVFrame* scratch = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    int64_t startTimestamp = 0;   // the stream's start time in its time base (0 when unknown)
    double frameSeconds = 0.04;   // one picture's duration, from the stream's frame rate
    bool hasLatest = false;
    bool hasPrevious = false;
    double latestSeconds = 0.0;
    double previousSeconds = 0.0;
    bool draining = false;        // the demuxer ran out; the decoder is being emptied
    int32_t presentationWidth = 0;
    int32_t presentationHeight = 0;
    double durationSeconds = 0.0;
};

namespace {

// Converts frame into picture at its coded size.
bool ConvertFrame(SwsContext** scaler, const AVFrame* frame, double seconds, VideoPicture* picture) {
    // Guards the buffer size below, which would be meaningless for a zero or negative dimension.
    if (frame->width <= 0 || frame->height <= 0) return false;
    *scaler = sws_getCachedContext(*scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                   nullptr);
    // The cached context is replaced when size or pixel format changes, so the new pointer must go
    // back to its owner even when it is null.
    if (*scaler == nullptr) return false;
    // Widened before multiplying so that the product is not formed in int; 1920 x 1080 takes
    // 8294400 bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * 4);
    uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {frame->width * 4, 0, 0, 0};
    // Anything but the full number of rows counts as failure, and picture is still untouched at
    // this point.
    if (sws_scale(*scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != frame->height) {
        return false;
    }
    picture->rgba = std::move(rgba);
    picture->width = frame->width;
    picture->height = frame->height;
    picture->seconds = seconds;
    return true;
}

}  // namespace

VideoFrameReader::VideoFrameReader() = default;

// Defined here because the header only declares State, and unique_ptr needs the complete type to
// delete it.
VideoFrameReader::~VideoFrameReader() { Close(); }

// Also cleans up after an Open that failed halfway: the FFmpeg free functions accept members that
// are still null. A second call finds no state and returns.
void VideoFrameReader::Close() {
    if (!state_) return;
    sws_freeContext(state_->scaler);
    av_frame_free(&state_->latest);
    av_frame_free(&state_->previous);
    av_frame_free(&state_->scratch);
    av_packet_free(&state_->packet);
    avcodec_free_context(&state_->codec);
    avformat_close_input(&state_->format);
    state_.reset();
}

bool VideoFrameReader::Open(const std::string& path) {
    Close();
    av_log_set_level(AV_LOG_QUIET);
    state_ = std::make_unique<State>();
    State& s = *state_;
    if (!OpenMediaSource(path, &s.format)) {
        Close();
        return false;
    }
    s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s.stream < 0) {
        Close();
        return false;
    }
    AVStream* stream = s.format->streams[s.stream];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    // A missing decoder leaves codec null, so the combined check below handles it together with
    // failed allocations.
    s.codec = decoder != nullptr ? avcodec_alloc_context3(decoder) : nullptr;
    s.packet = av_packet_alloc();
    s.latest = av_frame_alloc();
    s.previous = av_frame_alloc();
    s.scratch = av_frame_alloc();
    if (s.codec == nullptr || s.packet == nullptr || s.latest == nullptr || s.previous == nullptr ||
        s.scratch == nullptr || avcodec_parameters_to_context(s.codec, stream->codecpar) < 0 ||
        avcodec_open2(s.codec, decoder, nullptr) < 0) {
        Close();
        return false;
    }
    s.timeBase = stream->time_base;
    s.startTimestamp = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const AVRational rate = av_guess_frame_rate(s.format, stream, nullptr);
    // The rate is pictures per second, so its inverse is one picture's duration: 25/1 gives 0.04
    // s. An unknown rate keeps the default.
    if (rate.num > 0 && rate.den > 0) s.frameSeconds = av_q2d(av_inv_q(rate));
    const AVRational aspect = stream->codecpar->sample_aspect_ratio;
    // An unset aspect ratio means square pixels. A 720 pixel wide picture at 16:15 is shown 768
    // wide; the height stays as coded.
    const double widthScale = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
    s.presentationWidth = static_cast<int32_t>(std::lround(stream->codecpar->width * widthScale));
    s.presentationHeight = stream->codecpar->height;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        s.durationSeconds = static_cast<double>(stream->duration) * av_q2d(s.timeBase);
    } else if (s.format->duration > 0) {
        // The container's length is the fallback and counts in AV_TIME_BASE units, not in the
        // stream's time base: 12500000 gives 12.5 s.
        s.durationSeconds = static_cast<double>(s.format->duration) / AV_TIME_BASE;
    }
    return true;
}

int32_t VideoFrameReader::PresentationWidth() const { return state_ ? state_->presentationWidth : 0; }

int32_t VideoFrameReader::PresentationHeight() const { return state_ ? state_->presentationHeight : 0; }

double VideoFrameReader::DurationSeconds() const { return state_ ? state_->durationSeconds : 0.0; }

bool VideoFrameReader::SeekBefore(double seconds) {
    if (!state_) return false;
    State& s = *state_;
    // The inverse of the time computed in DecodeNext. With a time base of 1/16384 and a start of
    // 1000, 2.5 s becomes 1000 + 40960 = 41960. Rounding down keeps the target from passing the
    // asked time, and negative times count as 0.
    const int64_t target = s.startTimestamp + static_cast<int64_t>(std::floor(std::max(0.0, seconds) / av_q2d(s.timeBase)));
    if (av_seek_frame(s.format, s.stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // The decoder still holds pictures and references from the old position; flushing drops them
    // and also lets it accept packets again after draining.
    avcodec_flush_buffers(s.codec);
    av_frame_unref(s.latest);
    av_frame_unref(s.previous);
    s.hasLatest = false;
    s.hasPrevious = false;
    s.draining = false;
    return true;
}

// Loops until one picture comes out, since a packet need not yield a picture at once. The decoder
// is asked first, so pictures it already holds are taken before more of the file is read.
bool VideoFrameReader::DecodeNext() {
    if (!state_) return false;
    State& s = *state_;
    for (;;) {
        const int received = avcodec_receive_frame(s.codec, s.scratch);
        if (received == 0) {
            const int64_t stamp = s.scratch->best_effort_timestamp;
            // Stamp 41960 with start 1000 and time base 1/16384 gives 2.5 s.
            const double seconds = stamp != AV_NOPTS_VALUE
                                       ? static_cast<double>(stamp - s.startTimestamp) * av_q2d(s.timeBase)
                                       : (s.hasLatest ? s.latestSeconds + s.frameSeconds : 0.0);
            // av_frame_move_ref expects an empty target, so the oldest picture is released first.
            // The moves then hand over buffer references without copying pixels and leave scratch
            // empty for the next call.
            av_frame_unref(s.previous);
            if (s.hasLatest) av_frame_move_ref(s.previous, s.latest);
            s.hasPrevious = s.hasLatest;
            s.previousSeconds = s.latestSeconds;
            av_frame_move_ref(s.latest, s.scratch);
            s.hasLatest = true;
            s.latestSeconds = seconds;
            return true;
        }
        // EAGAIN means the decoder wants more input. Any other code is the end or an error, and
        // while draining there is no more input to give.
        if (received != AVERROR(EAGAIN) || s.draining) return false;
        if (av_read_frame(s.format, s.packet) < 0) {
            // The demuxer is done: the decoder hands out the pictures it still holds.
            s.draining = true;
            // A null packet tells the decoder that the input has ended.
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        // Packets of other streams, such as sound, are read too and have to be released unused.
        if (s.packet->stream_index == s.stream) {
            const int sent = avcodec_send_packet(s.codec, s.packet);
            av_packet_unref(s.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
        } else {
            av_packet_unref(s.packet);
        }
    }
}

bool VideoFrameReader::HasLatest() const { return state_ && state_->hasLatest; }

bool VideoFrameReader::HasPrevious() const { return state_ && state_->hasPrevious; }

double VideoFrameReader::LatestSeconds() const { return state_ ? state_->latestSeconds : 0.0; }

double VideoFrameReader::PreviousSeconds() const { return state_ ? state_->previousSeconds : 0.0; }

bool VideoFrameReader::ConvertLatest(VideoPicture* picture) {
    // HasLatest also covers a closed reader, so state_ is not dereferenced when null.
    if (!HasLatest()) return false;
    return ConvertFrame(&state_->scaler, state_->latest, state_->latestSeconds, picture);
}

bool VideoFrameReader::ConvertPrevious(VideoPicture* picture) {
    if (!HasPrevious()) return false;
    return ConvertFrame(&state_->scaler, state_->previous, state_->previousSeconds, picture);
}
