// Small file helpers for tests that check bytes on disk: a fresh folder inside the temporary home, and
// whole-file reads and writes of raw bytes.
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
