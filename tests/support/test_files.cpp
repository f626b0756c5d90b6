// Test file helpers (see test_files.h).
#include "support/test_files.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_home.h"

// Prepares folders and files for tests below the temporary home or at a given path.
// FreshTestFolder() deletes what an earlier call left under the same name, so two users of one
// name would wipe each other's files. WriteToneWave() builds a whole mono 16-bit wave in memory
// and hands it to WriteRawFile().
std::string FreshTestFolder(const std::string& name) {
    const std::string folder = TestHomeFolder() + "/" + name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

void WriteRawFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteToneWave(const std::string& path, double seconds) {
    const uint32_t rate = 44100;
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<uint8_t> bytes;
    auto text = [&bytes](const char* four) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(four[i]));
    };
    auto u16 = [&bytes](uint32_t value) {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    };
    // Low half first, as RIFF numbers are little-endian.
    auto u32 = [&u16](uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    };
    text("RIFF");
    // Counts everything after these first eight bytes. Half a second is 22050 frames, so 36 +
    // 44100 = 44136.
    u32(36 + frames * 2);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(frames * 2);
    for (uint32_t n = 0; n < frames; ++n) {
        // Going through int16_t keeps the bit pattern of negative samples; the peak of 12000 fits
        // its range.
        u16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440.0 * n / rate))));
    }
    WriteRawFile(path, bytes);
}
