// AAC encoding and muxing (see aac_file_writer.h): the sound file is decoded and converted by
// libswresample into a sample FIFO, the FIFO is cut into the encoder's frames, and the packets go
// through the muxer's interleaving together with the movie's video packets, which are copied without
// decoding. No state; the calling thread.
#include "media/aac_file_writer.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "media/ffmpeg_handles.h"
#include "media/media_internal.h"

namespace {

// The index of the first stream of the type (a video stream that is only a cover picture does not
// count), or -1.
int FirstStream(AVFormatContext* context, AVMediaType type) {
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type != type) continue;
        if (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) continue;
        // The index equals the stream_index that packets of this stream carry, which is how the
        // read loops pick out their own packets.
        return static_cast<int>(i);
    }
    return -1;
}

// The sound: decoded from its file, converted to the encoder's format, encoded in whole frames and
// written to the output, up to an optional limit in samples.
class SoundEncoder {
public:
    // Adds the sound's stream to the output, so it has to run before avformat_write_header. The
    // resampler is not made here but from a decoded frame, whose layout and format are then known.
    bool Open(const std::string& soundPath, AVFormatContext* output, uint32_t rate, uint16_t channels) {
        if (channels < 1 || channels > 2 || rate == 0) return false;
        if (!OpenMediaSource(soundPath, &input_.context)) return false;
        stream_ = FirstStream(input_.context, AVMEDIA_TYPE_AUDIO);
        if (stream_ < 0) return false;
        // Discarding is a hint to the demuxer and may not stop every packet of the other streams,
        // so ReadSome still compares stream indexes.
        for (unsigned i = 0; i < input_.context->nb_streams; ++i)
            if (static_cast<int>(i) != stream_) input_.context->streams[i]->discard = AVDISCARD_ALL;
        const AVCodecParameters* parameters = input_.context->streams[stream_]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (decoder == nullptr) return false;
        decoder_.context = avcodec_alloc_context3(decoder);
        if (decoder_.context == nullptr || avcodec_parameters_to_context(decoder_.context, parameters) < 0 ||
            avcodec_open2(decoder_.context, decoder, nullptr) < 0)
            return false;

        // Asked for by name because another encoder may be registered for the AAC codec id.
        const AVCodec* encoder = avcodec_find_encoder_by_name("aac");
        if (encoder == nullptr) return false;
        encoder_.context = avcodec_alloc_context3(encoder);
        if (encoder_.context == nullptr) return false;
        AVCodecContext* context = encoder_.context;
        // Planar float is the sample format this encoder takes. The FIFO, the resampler's output
        // and the frames built in EncodeFifo have to match it.
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->sample_rate = static_cast<int>(rate);
        av_channel_layout_default(&context->ch_layout, channels);
        context->bit_rate = kAacBitRate;
        // One tick is one sample, so a frame's pts is simply the count of samples sent before it.
        context->time_base = AVRational{1, static_cast<int>(rate)};
        // Such containers keep the codec's setup data in their header and not in the packets. The
        // flag works only when set before avcodec_open2, which produces that data.
        if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(context, encoder, nullptr) < 0) return false;
        out_ = avformat_new_stream(output, nullptr);
        // The parameters are taken after the encoder is opened, since only then do they hold its
        // setup data.
        if (out_ == nullptr || avcodec_parameters_from_context(out_->codecpar, context) < 0) return false;
        out_->time_base = context->time_base;
        // 4096 samples is only the starting size; Convert enlarges the FIFO before each write.
        fifo_.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, 4096);
        return fifo_.fifo != nullptr && packet_.packet != nullptr && frame_.frame != nullptr;
    }

    // The sound ends at limit samples (negative: at the end of its file).
    void SetLimit(int64_t limit) { limit_ = limit; }
    // Encodes and writes sound until target samples are written or the sound has ended (negative
    // target: to its end), then, at the end, drains the encoder. False when anything fails.
    bool EncodeUntil(AVFormatContext* output, int64_t target) {
        // Whole frames are encoded, so the target may be passed by less than one frame: with 1024
        // samples a frame and a target of 44100, the loop stops at 45056, after 44 frames.
        const int frameSize = encoder_.context->frame_size > 0 ? encoder_.context->frame_size : 1024;
        while (!ended_ && (target < 0 || next_ < target)) {
            const int queued = av_audio_fifo_size(fifo_.fifo);
            // A frame shorter than frameSize is allowed only as the last one, so a partly filled
            // FIFO waits until the input is done.
            if (queued >= frameSize || (inputDone_ && queued > 0)) {
                int count = queued < frameSize ? queued : frameSize;
                // Cuts the last frame at the limit: with a limit of 44100, 43 frames of 1024 reach
                // 44032, the next has 68 samples, and a further pass finds a count of 0 and ends
                // the sound.
                if (limit_ >= 0 && next_ + count > limit_) count = static_cast<int>(limit_ - next_);
                if (count <= 0) {
                    ended_ = true;
                    break;
                }
                if (!EncodeFifo(output, count)) return false;
            } else if (!inputDone_) {
                if (!ReadSome()) return false;
            } else {
                ended_ = true;
            }
        }
        // Calls may go on after the sound has ended, as picture packets can follow it. The encoder
        // accepts the end signal only once and reports an error for a second, so flushed_ turns
        // later calls into successful no-ops.
        if (ended_ && !flushed_) {
            flushed_ = true;
            if (avcodec_send_frame(encoder_.context, nullptr) < 0) return false;
            return DrainEncoder(output);
        }
        return true;
    }

    // The sound's stream in the output.
    const AVStream* Stream() const { return out_; }

private:
    // Takes count samples from the FIFO, which must hold at least that many, and sends them as one
    // frame. It borrows the frame_ that ReadSome decodes into; that works because the two take
    // turns and each leaves it empty on success.
    bool EncodeFifo(AVFormatContext* output, int count) {
        AVFrame* frame = frame_.frame;
        av_frame_unref(frame);
        frame->nb_samples = count;
        frame->format = encoder_.context->sample_fmt;
        frame->sample_rate = encoder_.context->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &encoder_.context->ch_layout) < 0 ||
            av_frame_get_buffer(frame, 0) < 0)
            return false;
        if (av_audio_fifo_read(fifo_.fifo, reinterpret_cast<void**>(frame->data), count) < count) return false;
        // next_ is both the timestamp of this frame and the total sent so far, which EncodeUntil
        // compares with its target and limit.
        frame->pts = next_;
        next_ += count;
        const int sent = avcodec_send_frame(encoder_.context, frame);
        av_frame_unref(frame);
        // Taking out all ready packets after each frame leaves the encoder able to accept the next
        // one.
        return sent >= 0 && DrainEncoder(output);
    }

    bool DrainEncoder(AVFormatContext* output) {
        for (;;) {
            const int received = avcodec_receive_packet(encoder_.context, packet_.packet);
            // EAGAIN means the encoder wants another frame, and EOF that it is fully drained after
            // the end signal; both are normal ends here.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received < 0) return false;
            packet_.packet->stream_index = out_->index;
            // The muxer may replace the stream's time base when the header is written, so the one
            // set in Open cannot be assumed.
            av_packet_rescale_ts(packet_.packet, encoder_.context->time_base, out_->time_base);
            // The muxer takes over the packet's data and leaves the packet blank, ready for reuse
            // without an unref.
            if (av_interleaved_write_frame(output, packet_.packet) < 0) return false;
        }
    }

    // Reads one packet of the sound and converts what it decodes into the FIFO; at the end of the file
    // drains the decoder and the converter.
    bool ReadSome() {
        AVPacket* packet = packet_.packet;
        bool atEnd = false;
        for (;;) {
            // A read error counts as the end of the file, so the sound read up to then is kept.
            if (av_read_frame(input_.context, packet) < 0) {
                atEnd = true;
                break;
            }
            if (packet->stream_index == stream_) break;
            av_packet_unref(packet);
        }
        // A packet the decoder refuses is skipped.
        avcodec_send_packet(decoder_.context, atEnd ? nullptr : packet);
        // The caller still owns its packet after sending it, so it is released here whether or not
        // the decoder took it.
        if (!atEnd) av_packet_unref(packet);
        for (;;) {
            const int received = avcodec_receive_frame(decoder_.context, frame_.frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
            // A decoding error drops what this packet would have given without failing the whole
            // sound.
            if (received < 0) break;
            const bool converted = Convert(frame_.frame);
            av_frame_unref(frame_.frame);
            if (!converted) return false;
        }
        if (atEnd) {
            // Without a single decoded frame there is no resampler to drain; the input then ends
            // with nothing in the FIFO.
            if (resampler_.context != nullptr && !Convert(nullptr)) return false;
            // Set only after the converter's tail is in the FIFO, because EncodeUntil then treats
            // what is queued as the last of the sound.
            inputDone_ = true;
        }
        return true;
    }

    bool OpenResampler(const AVFrame* frame) {
        AVChannelLayout input{};
        if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0) {
            if (av_channel_layout_copy(&input, &frame->ch_layout) < 0) return false;
        } else {
            // A layout that gives only a number of channels, or none at all, is replaced by the
            // default one for that number, so two unnamed channels are taken as stereo. The
            // decoder's count serves when the frame has none.
            const int channels = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels
                                                                   : decoder_.context->ch_layout.nb_channels;
            if (channels <= 0) return false;
            av_channel_layout_default(&input, channels);
        }
        const int allocated = swr_alloc_set_opts2(&resampler_.context, &encoder_.context->ch_layout,
                                                  AV_SAMPLE_FMT_FLTP, encoder_.context->sample_rate, &input,
                                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate,
                                                  0, nullptr);
        // Read before the uninit below, which resets the channel count to 0.
        const bool monoToStereo = input.nb_channels == 1 && encoder_.context->ch_layout.nb_channels == 2;
        av_channel_layout_uninit(&input);
        if (allocated < 0) return false;
        if (monoToStereo) {
            // One channel goes to both sides unchanged, not lowered as a centre channel would be.
            const double matrix[2] = {1.0, 1.0};
            if (swr_set_matrix(resampler_.context, matrix, 1) < 0) return false;
        }
        // Initialisation comes last because a custom matrix has to be set before it.
        return swr_init(resampler_.context) >= 0;
    }

    // Converts a decoded frame (null: what the converter still holds) into the FIFO.
    bool Convert(const AVFrame* frame) {
        if (frame != nullptr && resampler_.context == nullptr && !OpenResampler(frame)) return false;
        const int inputFrames = frame != nullptr ? frame->nb_samples : 0;
        // An upper bound that includes samples the converter holds from earlier calls, so the real
        // count returned by swr_convert may be smaller.
        const int capacity = swr_get_out_samples(resampler_.context, inputFrames);
        if (capacity < 0) return false;
        if (capacity == 0) return true;
        if (av_audio_fifo_realloc(fifo_.fifo, av_audio_fifo_size(fifo_.fifo) + capacity) < 0) return false;
        uint8_t** planes = nullptr;
        if (av_samples_alloc_array_and_samples(&planes, nullptr, encoder_.context->ch_layout.nb_channels, capacity,
                                               AV_SAMPLE_FMT_FLTP, 0) < 0)
            return false;
        const int converted =
            swr_convert(resampler_.context, planes, capacity,
                        frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputFrames);
        // Converting to 0 samples is a success: the converter may keep its input until more
        // arrives.
        bool stored = converted >= 0;
        if (converted > 0) stored = av_audio_fifo_write(fifo_.fifo, reinterpret_cast<void**>(planes), converted) ==
                                    converted;
        // The planes share one block that starts at planes[0], so one free releases the samples
        // and the next the pointer array.
        av_freep(&planes[0]);
        av_freep(&planes);
        return stored;
    }

    InputCloser input_;
    int stream_ = -1;
    CodecFreer decoder_;
    CodecFreer encoder_;
    ResamplerFreer resampler_;
    FifoFreer fifo_;
    PacketFreer packet_;
    FrameFreer frame_;
    AVStream* out_ = nullptr;
    int64_t next_ = 0;
    // Negative means no limit; 0 would end the sound before its first sample.
    int64_t limit_ = -1;
    // The sound ends in three steps: inputDone_ when file, decoder and converter are empty, ended_
    // when no more frames will be sent, flushed_ when the encoder has been told so. Reaching the
    // limit sets ended_ without inputDone_.
    bool inputDone_ = false;
    bool ended_ = false;
    bool flushed_ = false;
};

// The picture: one video stream copied packet by packet, its timestamps moved to begin at 0.
class PictureCopy {
public:
    bool Open(const std::string& videoPath, AVFormatContext* output) {
        if (!OpenMediaSource(videoPath, &input_.context)) return false;
        stream_ = FirstStream(input_.context, AVMEDIA_TYPE_VIDEO);
        if (stream_ < 0) return false;
        for (unsigned i = 0; i < input_.context->nb_streams; ++i)
            if (static_cast<int>(i) != stream_) input_.context->streams[i]->discard = AVDISCARD_ALL;
        in_ = input_.context->streams[stream_];
        out_ = avformat_new_stream(output, nullptr);
        if (out_ == nullptr || avcodec_parameters_copy(out_->codecpar, in_->codecpar) < 0) return false;
        // The tag belongs to the source's container and may be invalid in the output's; 0 lets the
        // muxer choose its own.
        out_->codecpar->codec_tag = 0;
        out_->time_base = in_->time_base;
        out_->avg_frame_rate = in_->avg_frame_rate;
        out_->sample_aspect_ratio = in_->sample_aspect_ratio;
        // Counted in the input stream's time base, so it must be subtracted before timestamps are
        // rescaled.
        origin_ = in_->start_time != AV_NOPTS_VALUE ? in_->start_time : 0;
        return packet_.packet != nullptr;
    }

    // The movie's duration in seconds: its video stream's, else the file's; 0 when unknown.
    double DurationSeconds() const {
        // The stream's duration is in its own time base, the file's in units of 1/AV_TIME_BASE
        // second. Both need a successful Open.
        if (in_->duration != AV_NOPTS_VALUE && in_->duration > 0) return in_->duration * av_q2d(in_->time_base);
        if (input_.context->duration != AV_NOPTS_VALUE && input_.context->duration > 0)
            return static_cast<double>(input_.context->duration) / AV_TIME_BASE;
        return 0.0;
    }

    // Copies the next packet after the sound has been written up to its time; false at the end of the
    // movie (*failed tells a write failure).
    bool CopyNext(AVFormatContext* output, SoundEncoder* sound, uint32_t rate, bool* failed) {
        AVPacket* packet = packet_.packet;
        for (;;) {
            // Leaves *failed untouched, which lets the caller tell the movie's end from a failure.
            if (av_read_frame(input_.context, packet) < 0) return false;
            if (packet->stream_index == stream_) break;
            av_packet_unref(packet);
        }
        // Decoding time is preferred because the muxer interleaves by it; presentation times can
        // go back and forth between packets.
        const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (time != AV_NOPTS_VALUE) {
            // With a time base of 1/600, origin 0 and a time of 300, this gives 0.5 s, or 22050
            // samples at 44100 Hz. Packets decoded before the origin give a negative time and a
            // target of 0, which encodes nothing.
            const double seconds = (time - origin_) * av_q2d(in_->time_base);
            if (!sound->EncodeUntil(output, seconds > 0 ? static_cast<int64_t>(seconds * rate) : 0)) *failed = true;
        }
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= origin_;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= origin_;
        packet->stream_index = out_->index;
        // The byte position in the source file means nothing in the output.
        packet->pos = -1;
        av_packet_rescale_ts(packet, in_->time_base, out_->time_base);
        if (!*failed && av_interleaved_write_frame(output, packet) < 0) *failed = true;
        // Needed when the write was skipped after a failure; after a write the packet is already
        // blank and this does nothing.
        av_packet_unref(packet);
        return !*failed;
    }

private:
    InputCloser input_;
    int stream_ = -1;
    AVStream* in_ = nullptr;
    AVStream* out_ = nullptr;
    int64_t origin_ = 0;
    PacketFreer packet_;
};

// The order matters: both streams are added before the header is written, and the limit is set
// before any sound is encoded. The output file is opened only after both sources, so an unreadable
// source creates no file.
bool WriteStreams(const std::string& soundPath, const std::string& videoPath, const char* muxer,
                  const std::string& outputPath, uint32_t rate, uint16_t channels) {
    OutputCloser output;
    if (avformat_alloc_output_context2(&output.context, nullptr, muxer, outputPath.c_str()) < 0) return false;
    PictureCopy picture;
    const bool withPicture = !videoPath.empty();
    if (withPicture && !picture.Open(videoPath, output.context)) return false;
    SoundEncoder sound;
    if (!sound.Open(soundPath, output.context, rate, channels)) return false;
    if (withPicture) {
        const double seconds = picture.DurationSeconds();
        // Rounds to the nearest sample: 1.00002 s at 44100 Hz is 44100.88 and becomes 44101. With
        // an unknown duration no limit is set and the sound runs to its own end.
        if (seconds > 0.0) sound.SetLimit(static_cast<int64_t>(seconds * rate + 0.5));
    }
    if (avio_open(&output.context->pb, outputPath.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(output.context, nullptr) < 0)
        return false;
    bool failed = false;
    if (withPicture) {
        // The body is empty because CopyNext does the work, writing the sound due before each
        // picture packet.
        while (picture.CopyNext(output.context, &sound, rate, &failed)) {
        }
    }
    // Writes the sound left after the last picture packet, or all of it when there is no picture,
    // and drains the encoder.
    if (failed || !sound.EncodeUntil(output.context, -1)) return false;
    // Also writes out packets still waiting in the interleaving queue, so the file is complete
    // only if this succeeds.
    return av_write_trailer(output.context) >= 0;
}

}  // namespace

// The log level is process-wide and stays quiet after the return. The file is removed after
// WriteStreams has returned and its local handles are gone; a failure at any step leads there,
// even one before the output was opened.
bool WriteAacMedia(const std::string& soundPath, const std::string& videoPath, const char* muxer,
                   const std::string& outputPath, uint32_t rate, uint16_t channels) {
    // The encoder's closing statistics and the muxers' notes are not for the user.
    av_log_set_level(AV_LOG_QUIET);
    const bool written = WriteStreams(soundPath, videoPath, muxer, outputPath, rate, channels);
    if (!written) std::remove(outputPath.c_str());
    return written;
}

// Reads the codec from the container's parameters without opening a decoder. MuxerTakesAacWith
// reads -1 as no picture, so a caller passing the result on cannot tell an unreadable movie from
// sound alone.
int FirstVideoCodec(const std::string& path) {
    InputCloser input;
    if (!OpenMediaSource(path, &input.context)) return -1;
    const int stream = FirstStream(input.context, AVMEDIA_TYPE_VIDEO);
    return stream < 0 ? -1 : static_cast<int>(input.context->streams[stream]->codecpar->codec_id);
}

bool MuxerTakesAacWith(const char* muxer, int videoCodec) {
    const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
    // The query gives 1 for yes, 0 for no and a negative value when the muxer cannot tell; only a
    // clear yes counts.
    if (format == nullptr || avformat_query_codec(format, AV_CODEC_ID_AAC, FF_COMPLIANCE_NORMAL) != 1) return false;
    return videoCodec < 0 ||
           avformat_query_codec(format, static_cast<AVCodecID>(videoCodec), FF_COMPLIANCE_NORMAL) == 1;
}

// The outputs are written only on success. The channel count is the file's own and may exceed 2,
// which WriteAacMedia refuses.
bool FirstAudioFormat(const std::string& path, uint32_t* rate, uint16_t* channels) {
    InputCloser input;
    if (!OpenMediaSource(path, &input.context)) return false;
    const int stream = FirstStream(input.context, AVMEDIA_TYPE_AUDIO);
    if (stream < 0) return false;
    const AVCodecParameters* parameters = input.context->streams[stream]->codecpar;
    *rate = static_cast<uint32_t>(parameters->sample_rate);
    *channels = static_cast<uint16_t>(parameters->ch_layout.nb_channels);
    return true;
}

std::vector<std::string> MuxerExtensions(const char* muxer) {
    std::vector<std::string> extensions;
    const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
    if (format == nullptr || format->extensions == nullptr) return extensions;
    std::string current;
    for (const char* unit = format->extensions;; ++unit) {
        // The terminator is handled like a comma so that the last name is stored too. Empty names
        // are dropped: "a,,b" gives "a" and "b".
        if (*unit == ',' || *unit == '\0') {
            if (!current.empty()) extensions.push_back(current);
            current.clear();
            if (*unit == '\0') break;
        } else {
            current += *unit;
        }
    }
    return extensions;
}
