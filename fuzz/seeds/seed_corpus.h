// The seed corpus generator's parts: each writes a few small valid files of one kind into the folder
// it is given (fuzz/corpus/<target>/), so that fuzzing starts from inputs that reach deep into the
// reader. Seeds are written by the program's own writers where it has one, else byte by byte from the
// format's layout. Main thread of the generator (seed_corpus_main.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Little-endian (or, with the Be calls, big-endian) bytes of a file being built.
struct SeedBytes {
    std::vector<uint8_t> bytes;
    SeedBytes& U8(uint32_t v);
    SeedBytes& U16(uint32_t v);
    SeedBytes& U32(uint32_t v);
    SeedBytes& F32(float v);
    SeedBytes& U16Be(uint32_t v);
    SeedBytes& U32Be(uint32_t v);
    SeedBytes& U64Be(uint64_t v);
    SeedBytes& Text(const std::string& text);    // the bytes of text, no terminator
    SeedBytes& Wide(const std::u16string& text);  // UTF-16LE units, no terminator
};

// Writes bytes (or text) as folder/name.
void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes);
void WriteSeedText(const std::string& folder, const std::string& name, const std::string& text);
// The whole file at path; empty when it cannot be read.
std::vector<uint8_t> ReadFileForSeed(const std::string& path);
// Copies the file at path into folder/name; false when it cannot be read or is empty.
bool CopySeed(const std::string& path, const std::string& folder, const std::string& name);

// Seeds written by the program's writers (seed_documents.cpp).
void WriteProjectSeeds(const std::string& folder);
void WriteSnapshotSeeds(const std::string& folder);
void WriteFepListSeeds(const std::string& folder);
void WriteFepperQueueSeeds(const std::string& folder);
void WriteStatusFileSeeds(const std::string& folder);
void WriteSettingsSeeds(const std::string& folder);
void WriteInstrumentListSeeds(const std::string& folder);

// Encoded audio made with the codec libraries the program uses (seed_codecs.cpp).
void WriteMp3Seeds(const std::string& folder);
void WriteFlacSeeds(const std::string& folder);
void WriteOggSeeds(const std::string& folder);
void WriteMediaImportSeeds(const std::string& folder);

// Seeds built from the formats' layouts (seed_layouts.cpp).
void WriteWaveSeeds(const std::string& folder);
void WriteMidiSeeds(const std::string& folder);
void WriteSvpSeeds(const std::string& folder);
void WriteFepScriptSeeds(const std::string& folder);
void WriteDeviceIniSeeds(const std::string& folder);
void WriteStringsSeeds(const std::string& folder);
void WriteTimbreDataSeeds(const std::string& folder);
void WriteGuideFileSeeds(const std::string& folder);
void WriteChordDataSeeds(const std::string& folder);
void WriteRegionArchiveSeeds(const std::string& folder);

// A mono 16-bit 8000 Hz WAVE file of frames samples of a 440 Hz tone (the layout of seed_layouts.cpp).
std::vector<uint8_t> ToneWave(uint32_t frames);
