// The byte builder and the file writes of the seed corpus generator (seed_corpus.h).
#include "seeds/seed_corpus.h"

#include <cstring>
#include <fstream>
#include <iterator>

// Keeps only the low eight bits of v, so the wider writers can shift and pass the rest on
// unmasked. Every number writer ends up here, and each call returns the builder so that fields
// chain in file order.
SeedBytes& SeedBytes::U8(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
}
// Low byte first: 0x1234 is written as 34 12.
SeedBytes& SeedBytes::U16(uint32_t v) { return U8(v).U8(v >> 8); }
SeedBytes& SeedBytes::U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
SeedBytes& SeedBytes::F32(float v) {
    uint32_t bits;
    // Copies the float's bit pattern, so 1.5f (0x3FC00000) is written as 00 00 C0 3F.
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}
SeedBytes& SeedBytes::U16Be(uint32_t v) { return U8(v >> 8).U8(v); }
SeedBytes& SeedBytes::U32Be(uint32_t v) { return U16Be(v >> 16).U16Be(v & 0xFFFF); }
SeedBytes& SeedBytes::U64Be(uint64_t v) { return U32Be(static_cast<uint32_t>(v >> 32)).U32Be(static_cast<uint32_t>(v)); }
// Adds no length and no terminator; callers write whichever their format needs.
SeedBytes& SeedBytes::Text(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}
SeedBytes& SeedBytes::Wide(const std::u16string& text) {
    for (char16_t unit : text) U16(unit);
    return *this;
}

void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    // The folder has to exist already, as the stream creates none; trunc replaces a seed of the
    // same name.
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeedText(const std::string& folder, const std::string& name, const std::string& text) {
    WriteSeed(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFileForSeed(const std::string& path) {
    // A file that cannot be opened yields no bytes, which is what CopySeed tests for.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool CopySeed(const std::string& path, const std::string& folder, const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFileForSeed(path);
    if (bytes.empty()) return false;
    WriteSeed(folder, name, bytes);
    return true;
}
