// Media sources made at test time with Debian's ffmpeg tool (an argument vector, no shell), kept in one
// folder of the test program's temporary home and made once per program; and a movie whose pictures
// carry their own number, so a test can tell which picture a player shows. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs /usr/bin/ffmpeg with the arguments (after "-y -loglevel error -nostdin"); true when it exits 0.
bool RunFfmpeg(const std::vector<std::string>& arguments);

// A file named name in the fixture folder, made once per test program by ffmpeg with the arguments
// (the output path is appended). Empty when ffmpeg failed.
std::string MadeSource(const std::string& name, const std::vector<std::string>& arguments);

// Frames a second of the counter movie.
constexpr int32_t kCounterMovieRate = 25;

// A silent MPEG-4 movie of the given length, 160 x 16 pixels at kCounterMovieRate pictures a second,
// a key picture every 12, whose picture n shows n in binary: ten blocks of 16 pixels from the left,
// block k white when bit k of n is set. Empty when ffmpeg failed.
std::string CounterMovie(int32_t seconds);

// The number an RGBA picture of the counter movie shows; -1 for a picture of another size.
int32_t CounterOfPicture(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);
