// Helpers of the media tests: the folder tree in the temporary home, fresh file paths, whole-file reads
// and writes, and little-endian byte building for RIFF and wave fixtures.
// Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sets the folder globals and makes the application's folder tree (the shared folder among them) in
// the temporary home; done once per test program.
void PrepareMediaFolders();
// The shared folder, or a name inside it, as a UTF-8 path.
std::string SharedFolderFile(const std::string& name);

// A path for a new file named name in a folder of this test program inside the temporary home
// (the folder is made on first use; an old file of that name is removed).
std::string MediaTestPath(const std::string& name);
// The same path as a 16-bit string.
std::u16string MediaTestPath16(const std::string& name);
// A UTF-8 path as a 16-bit string.
std::u16string ToUtf16(const std::string& text);

std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileIsThere(const std::string& path);

// Appends values little-endian, or text as its bytes.
void AppendU16(std::vector<uint8_t>* bytes, uint16_t value);
void AppendU32(std::vector<uint8_t>* bytes, uint32_t value);
void AppendText(std::vector<uint8_t>* bytes, const char* text);

// One chunk of a RIFF fixture: its id, its bytes, and the size written into its header (its byte
// count unless declaredSize is set). Odd payloads get a pad byte.
struct FixtureChunk {
    const char* id;
    std::vector<uint8_t> payload;
    int64_t declaredSize = -1;
};
// "RIFF", the size (the true one unless riffSize is set), form, then the chunks.
std::vector<uint8_t> BuildRiff(const char* form, const std::vector<FixtureChunk>& chunks, int64_t riffSize = -1);
// The 16 bytes of a "fmt " chunk's core, or 20 with the extension size and padding.
std::vector<uint8_t> FormatBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, bool twentyBytes = false);

uint16_t GetU16(const std::vector<uint8_t>& bytes, size_t offset);
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t offset);
