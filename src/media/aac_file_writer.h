// Writing AAC sound, alone or under a movie's picture: libavcodec's own "aac" encoder at 256 kbit/s
// average (its VBR mode is experimental) fed with samples converted by libswresample, written by a
// libavformat muxer ("ipod" for .m4a files, "mov", "mp4" or "ipod" for movies). libavformat and
// libavcodec stand for the system media framework's reader, writer and export session. The stem
// export's conversions and the video export use it. No state; the calling thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The average bit rate of every AAC track written.
constexpr int64_t kAacBitRate = 256000;

// Writes outputPath (UTF-8 paths throughout) with the muxer: the first audio stream of soundPath
// encoded as AAC at rate and channels (1 or 2), and, when videoPath is not empty, the first video
// stream of that movie copied unchanged from its start, the sound then cut to the picture's
// duration. True when the file was written completely; false, with no file left at outputPath, when
// the sound has no audio stream, the movie no video stream, the muxer does not take the streams, or
// reading, encoding or writing fails.
bool WriteAacMedia(const std::string& soundPath, const std::string& videoPath, const char* muxer,
                   const std::string& outputPath, uint32_t rate, uint16_t channels);

// The codec (an AVCodecID) of the first video stream of the movie at path (UTF-8), or -1 when it has
// none or cannot be read.
int FirstVideoCodec(const std::string& path);

// True when the first audio stream of the file at path (UTF-8) exists; *rate and *channels receive
// its sample rate and channel count.
bool FirstAudioFormat(const std::string& path, uint32_t* rate, uint16_t* channels);

// The filename extensions of the muxer's own list, in its order (none for an unknown muxer).
std::vector<std::string> MuxerExtensions(const char* muxer);

// True when the muxer takes an AAC stream and, with videoCodec not -1, a video stream of that codec.
bool MuxerTakesAacWith(const char* muxer, int videoCodec);
