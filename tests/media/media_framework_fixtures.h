// Sources for the media import tests, made at test time with Debian's ffmpeg tool (an argument vector,
// no shell): tones, AIFF files, movies with and without sound or picture. Made sources are kept per test
// program and shared by the tests that ask for the same one. The streams and durations of a written file
// are read back with libavformat. Main thread.
#pragma once

#include <string>
#include <vector>

// RunFfmpeg and MadeSource, shared with the other test programs.
#include "support/ffmpeg_sources.h"

// Input arguments for ffmpeg's generated picture (64x48 test pattern, 10 frames a second) and tones.
std::vector<std::string> PictureInput(double seconds);
std::vector<std::string> ToneInput(double seconds, int rate, const char* layout, int frequency);

// What libavformat finds in a written file.
struct MediaFacts {
    bool opened = false;
    int videoStreams = 0;
    int audioStreams = 0;
    double seconds = 0.0;  // the container's duration
};
MediaFacts ReadMediaFacts(const std::string& path);
