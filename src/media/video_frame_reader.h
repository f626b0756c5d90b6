// Reading the pictures of a movie's first video stream, one after another, as RGBA: the decoder the
// video window's players run on their tasks. libavformat opens the file through the "file" protocol
// alone (media_internal.h); libavcodec decodes and libswscale converts. A reader keeps the latest
// decoded picture and the one before it, so that an exact seek can pick the picture showing at a time
// without converting every picture it decodes on the way. One reader belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One picture: rows top to bottom, 4 bytes a pixel (R, G, B, A).
struct VideoPicture {
    std::vector<uint8_t> rgba;
    int32_t width = 0;      // pixels
    int32_t height = 0;     // pixels
    double seconds = 0.0;   // its time on the timeline of whoever made it; a reader gives movie time
};

class VideoFrameReader {
public:
    VideoFrameReader();
    ~VideoFrameReader();
    VideoFrameReader(const VideoFrameReader&) = delete;
    VideoFrameReader& operator=(const VideoFrameReader&) = delete;

    // Opens path (UTF-8) and the decoder of its first video stream. False, with nothing open, when the
    // file cannot be read as media, has no video stream or no decoder for it. Opening again closes the
    // previous movie first.
    bool Open(const std::string& path);
    // The size a picture is shown at: the coded size with its sample aspect ratio applied to the width.
    // 0 x 0 before a successful Open.
    int32_t PresentationWidth() const;
    int32_t PresentationHeight() const;
    // The stream's length in seconds, 0 when the file does not say.
    double DurationSeconds() const;

    // Moves to the key picture at or before seconds (movie time, from the movie's first picture), so
    // that DecodeNext goes on from there; forgets the kept pictures. False when the movie cannot seek.
    bool SeekBefore(double seconds);
    // Decodes the next picture; the one decoded before becomes the previous. False at the end of the
    // stream or on a decoding error.
    bool DecodeNext();
    // Whether a latest (and a previous) picture is kept, and their movie times in seconds.
    bool HasLatest() const;
    bool HasPrevious() const;
    double LatestSeconds() const;
    double PreviousSeconds() const;
    // Converts the latest (or the previous) picture into *picture; seconds is its movie time. False
    // when there is no such picture or it cannot be converted (*picture then unchanged).
    bool ConvertLatest(VideoPicture* picture);
    bool ConvertPrevious(VideoPicture* picture);

private:
    struct State;
    void Close();
    std::unique_ptr<State> state_;
};
