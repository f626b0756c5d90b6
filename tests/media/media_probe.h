// Looking at written media with Debian's tools (an argument vector, no shell): ffprobe's view of a
// file's streams and container, and ffmpeg's volumedetect figures of its sound. Main thread.
#pragma once

#include <map>
#include <string>
#include <vector>

// One stream as ffprobe shows it: its fields by name ("codec_type", "codec_name", "sample_rate",
// "channels", "duration", "bit_rate", ...).
using ProbedStream = std::map<std::string, std::string>;

struct ProbedMedia {
    std::string formatName;  // the container ffprobe found; empty when it read nothing
    double duration = 0.0;   // of the file, seconds
    std::vector<ProbedStream> streams;
};

// ffprobe's view of the file at path.
ProbedMedia ProbeMedia(const std::string& path);

// The first stream of the type ("audio", "video"), or null.
const ProbedStream* FirstProbedStream(const ProbedMedia& media, const std::string& type);

// The mean and maximum volume ffmpeg's volumedetect finds in the file's sound, in dB; both -999 when it
// found none.
struct DetectedVolume {
    double mean = -999.0;
    double max = -999.0;
};
DetectedVolume DetectVolume(const std::string& path);
