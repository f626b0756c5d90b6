// Image bytes turned into PNG bytes through FFmpeg (see image_to_png.h). Every FFmpeg object is held by
// a unique_ptr with its own release function. Any thread.
#include "gui/toolkit/image_to_png.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The demuxers of still images; nothing else is probed.
constexpr const char* kImageFormats =
    "bmp_pipe,dds_pipe,exr_pipe,gif,gif_pipe,j2k_pipe,jpeg_pipe,jpegls_pipe,pam_pipe,pbm_pipe,pcx_pipe,"
    "pgm_pipe,pgmyuv_pipe,photocd_pipe,pictor_pipe,ppm_pipe,psd_pipe,qdraw_pipe,qoi_pipe,sgi_pipe,"
    "sunrast_pipe,svg_pipe,tiff_pipe,webp_pipe,xbm_pipe,xpm_pipe,xwd_pipe";
// Only the starting size of the read buffer. FFmpeg may swap in a buffer of another size while it
// probes, so nothing later relies on this value.
constexpr int kIoBufferSize = 4096;
constexpr uint64_t kLargestPng = 0xFFFFFFFFull;

// The bytes being read and the reading position.
struct MemoryInput {
    // Borrowed from the caller and not copied, so the bytes must outlive the I/O context that
    // reads them.
    const uint8_t* bytes;
    size_t length;
    // Stays within 0..length. ReadInput subtracts it from length without a check, and an unsigned
    // wrap there would read past the end.
    size_t position;
};

// FFmpeg's read callback: copies what is left, up to size bytes, and moves the position on. With
// 10000 bytes and a 4096-byte buffer the calls give 4096, 4096 and 1808, then AVERROR_EOF. The end
// has to be reported by that code, as FFmpeg does not take a return of 0 for the end of the data.
int ReadInput(void* opaque, uint8_t* buffer, int size) {
    auto* input = static_cast<MemoryInput*>(opaque);
    const size_t left = input->length - input->position;
    if (left == 0) return AVERROR_EOF;
    const size_t count = std::min(left, static_cast<size_t>(size));
    std::memcpy(buffer, input->bytes + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

// FFmpeg's seek callback, for demuxers that jump about in the file. A refused seek returns -1 and
// leaves the position as it was.
int64_t SeekInput(void* opaque, int64_t offset, int whence) {
    auto* input = static_cast<MemoryInput*>(opaque);
    // A size query, not a move: it answers the length and must leave the position alone.
    if ((whence & AVSEEK_SIZE) != 0) return static_cast<int64_t>(input->length);
    int64_t base = 0;
    // AVSEEK_FORCE is only a hint that may be or-ed into whence, so it is masked off before the
    // origin is compared.
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<int64_t>(input->position); break;
        case SEEK_END: base = static_cast<int64_t>(input->length); break;
        default: return -1;
    }
    const int64_t target = base + offset;
    // A target equal to length is allowed; the next read then reports the end.
    if (target < 0 || target > static_cast<int64_t>(input->length)) return -1;
    input->position = static_cast<size_t>(target);
    return target;
}

// Frees the buffer through the context and not through the pointer first allocated, because FFmpeg
// may have replaced it. avio_context_free leaves the buffer alone, so it has to go first, while io
// can still be read.
struct IoContextRelease {
    void operator()(AVIOContext* io) const {
        if (io == nullptr) return;
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatRelease {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecRelease {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameRelease {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketRelease {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerRelease {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// Decodes the first picture of the stream into frame; false when there is none.
bool DecodeFirstPicture(AVFormatContext* format, int stream, AVCodecContext* codec, AVFrame* frame) {
    std::unique_ptr<AVPacket, PacketRelease> packet(av_packet_alloc());
    if (!packet) return false;
    // One packet need not yield a picture: when the decoder has none ready yet, the loop feeds it
    // the next packet of the stream. Each packet is unreferenced before the next read, whichever
    // stream it belongs to.
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            const int sent = avcodec_send_packet(codec, packet.get());
            av_packet_unref(packet.get());
            if (sent < 0) return false;
            if (avcodec_receive_frame(codec, frame) == 0) return true;
        } else {
            av_packet_unref(packet.get());
        }
    }
    // A null packet starts draining: a decoder that holds pictures back until it knows the input
    // has ended gives up its first one here.
    avcodec_send_packet(codec, nullptr);
    return avcodec_receive_frame(codec, frame) == 0;
}

}  // namespace

std::vector<uint8_t> ImageBytesToPNG(const uint8_t* bytes, size_t length, uint32_t maxSide) {
    if (bytes == nullptr || length == 0) return {};
    // The log level is shared by the whole process, so it stays quiet for other users of FFmpeg
    // after this call too.
    av_log_set_level(AV_LOG_QUIET);
    MemoryInput input{bytes, length, 0};
    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (ioBuffer == nullptr) return {};
    std::unique_ptr<AVIOContext, IoContextRelease> io(
        avio_alloc_context(ioBuffer, kIoBufferSize, 0, &input, ReadInput, nullptr, SeekInput));
    // Until the context exists nothing else owns the buffer, so this path frees it by hand;
    // afterwards IoContextRelease does.
    if (!io) {
        av_free(ioBuffer);
        return {};
    }
    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr) return {};
    opened->pb = io.get();
    // Marks pb as the caller's, so closing the format leaves it to io. As format is declared after
    // io, it is destroyed first and never outlives its input.
    opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The context frees its option strings itself, so it needs a copy from FFmpeg's allocator, not
    // the constant.
    opened->format_whitelist = av_strdup(kImageFormats);
    opened->protocol_whitelist = av_strdup("");
    // avformat_open_input frees the context itself when it fails.
    if (avformat_open_input(&opened, nullptr, nullptr, nullptr) < 0) return {};
    std::unique_ptr<AVFormatContext, FormatRelease> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return {};
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return {};
    const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    if (decoder == nullptr) return {};
    std::unique_ptr<AVCodecContext, CodecRelease> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar) < 0) return {};
    // The decoder refuses pictures larger than the caller takes before it allocates them.
    codec->max_pixels = static_cast<int64_t>(maxSide) * static_cast<int64_t>(maxSide);
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return {};
    }
    std::unique_ptr<AVFrame, FrameRelease> frame(av_frame_alloc());
    if (!frame || !DecodeFirstPicture(format.get(), stream, codec.get(), frame.get())) return {};

    const int width = frame->width;
    const int height = frame->height;
    // The pixel limit above bounds only the product. With maxSide 4096 it allows 16777216 pixels,
    // which an 8000 x 2000 picture meets, yet its width is refused here.
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > maxSide ||
        static_cast<uint32_t>(height) > maxSide) {
        return {};
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> rgba(rowBytes * static_cast<size_t>(height));
    // Source and destination sizes are equal, so this only converts the pixel format to RGBA and
    // no resampling takes place.
    std::unique_ptr<SwsContext, ScalerRelease> scaler(
        sws_getContext(width, height, static_cast<AVPixelFormat>(frame->format), width, height, AV_PIX_FMT_RGBA,
                       SWS_POINT, nullptr, nullptr, nullptr));
    if (!scaler) return {};
    uint8_t* destination[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int destinationStride[4] = {static_cast<int>(rowBytes), 0, 0, 0};
    // The return value is the number of rows written; fewer than height would leave part of rgba
    // unfilled.
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, destination, destinationStride) != height) {
        return {};
    }

    png_image image;
    // libpng's simplified interface expects a zeroed structure with version set before any call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t pngSize = 0;
    // With no memory to write to, this call only works out the encoded size. The row stride of 0
    // means tightly packed rows, which matches rowBytes.
    if (png_image_write_to_memory(&image, nullptr, &pngSize, 0, rgba.data(), 0, nullptr) == 0 || pngSize == 0 ||
        pngSize >= kLargestPng) {
        return {};
    }
    std::vector<uint8_t> png(pngSize);
    if (png_image_write_to_memory(&image, png.data(), &pngSize, 0, rgba.data(), 0, nullptr) == 0) return {};
    // The second call sets pngSize to the bytes really written, so the vector is cut to that.
    png.resize(pngSize);
    return png;
}
