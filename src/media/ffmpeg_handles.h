// Owners of the FFmpeg objects the media folder's import and export code opens: each frees its object
// when it goes out of scope (null objects are left alone), so every early return of a decode, copy or
// encode loop lets go of what it made. Header only; any thread.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

// An opened input (avformat_open_input).
struct InputCloser {
    AVFormatContext* context = nullptr;
    ~InputCloser() { avformat_close_input(&context); }
};

// An output being written: its file is closed, then the context freed.
struct OutputCloser {
    AVFormatContext* context = nullptr;
    ~OutputCloser() {
        if (context == nullptr) return;
        if (context->pb != nullptr) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

struct CodecFreer {
    AVCodecContext* context = nullptr;
    ~CodecFreer() { avcodec_free_context(&context); }
};

struct ResamplerFreer {
    SwrContext* context = nullptr;
    ~ResamplerFreer() { swr_free(&context); }
};

struct FifoFreer {
    AVAudioFifo* fifo = nullptr;
    ~FifoFreer() {
        if (fifo != nullptr) av_audio_fifo_free(fifo);
    }
};

// A packet and a frame, allocated with their owner.
struct PacketFreer {
    AVPacket* packet = av_packet_alloc();
    ~PacketFreer() { av_packet_free(&packet); }
};

struct FrameFreer {
    AVFrame* frame = av_frame_alloc();
    ~FrameFreer() { av_frame_free(&frame); }
};
