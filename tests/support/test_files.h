// Small file helpers for tests that check bytes on disk: a fresh folder inside the temporary home,
// whole-file reads and writes of raw bytes, and a short tone as a WAVE file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An empty folder named "<name>" inside the test program's temporary home (made anew on each call).
std::string FreshTestFolder(const std::string& name);

// Writes the bytes as the whole file, replacing what was there.
void WriteRawFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The whole file's bytes; empty when it cannot be read.
std::vector<uint8_t> FileBytes(const std::string& path);

// Writes a mono 16-bit WAVE file of seconds of a 440 Hz tone at 44100 Hz.
void WriteToneWave(const std::string& path, double seconds);
