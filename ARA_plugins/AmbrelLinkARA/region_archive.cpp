// FepLink's archive writer and reader (see region_archive.h). Host's main thread.
#include "region_archive.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform_files.h"

namespace {

// Longest persistent ID the reader takes; a longer length is taken for a damaged archive.
constexpr uint64_t kLongestArchivedText = 1u << 20;

void ToBigEndian(uint64_t value, uint8_t bytes[8]) {
    // Filled from the last byte back, lowest bits first, so the result does not depend on the
    // machine's byte order: 2 becomes seven zero bytes and then 02.
    for (int i = 7; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

uint64_t FromBigEndian(const uint8_t bytes[8]) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

RegionArchiveWriter::RegionArchiveWriter(ARA::PlugIn::HostArchiveWriter* writer) : writer_(writer) {
    // The version takes bytes 0 to 7, so whatever the caller writes next starts at position 8.
    writeInt64(kRegionArchiveVersion);
}

void RegionArchiveWriter::writeBytes(const uint8_t* bytes, size_t length) {
    if (!failed_ && length > 0 && !writer_->writeBytesToArchive(static_cast<size_t>(position_), length, bytes)) {
        failed_ = true;
    }
    // The position moves on even after a failure; failed_ stays set, so callers may finish writing
    // and ask failed() once at the end.
    position_ += length;
}

void RegionArchiveWriter::writeInt64(uint64_t value) {
    uint8_t bytes[8];
    ToBigEndian(value, bytes);
    writeBytes(bytes, 8);
}

void RegionArchiveWriter::writeDouble(double value) {
    uint64_t pattern = 0;
    // The bit pattern is stored rather than a rounded number, so the value comes back exactly; 1.0
    // is written as 3F F0 and six zero bytes.
    std::memcpy(&pattern, &value, sizeof pattern);
    writeInt64(pattern);
}

void RegionArchiveWriter::writeString(const std::string& text) {
    writeInt64(text.size());
    writeBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void RegionArchiveWriter::writeFile(FILE* file) {
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    // If the size cannot be told, ftell gives -1; 0 is then written and the loop below adds no
    // bytes, so size and content still agree.
    writeInt64(size > 0 ? static_cast<uint64_t>(size) : 0);
    std::fseek(file, 0, SEEK_SET);
    uint8_t chunk[kRegionArchiveChunk];
    // A file of 20000 bytes goes out in pieces of 8192, 8192 and 3616.
    for (long left = size; left > 0;) {
        const size_t wanted = static_cast<size_t>(std::min<long>(left, static_cast<long>(kRegionArchiveChunk)));
        const size_t got = std::fread(chunk, 1, wanted, file);
        // A file that shrank is padded, so the size written stays true.
        if (got < wanted) std::memset(chunk + got, 0, wanted - got);
        writeBytes(chunk, wanted);
        left -= static_cast<long>(wanted);
    }
}

RegionArchiveReader::RegionArchiveReader(ARA::PlugIn::HostArchiveReader* reader) : reader_(reader) {
    version_ = readInt64();
    // A version that could not be read is 0, but the state then stays kReadFailed instead of being
    // reported as an unsupported version.
    if (state_ == kGood && version_ != 1 && version_ != 2) state_ = kUnsupportedVersion;
}

bool RegionArchiveReader::readBytes(uint8_t* bytes, size_t length) {
    // Once the state is not good the host is no longer asked, so the first failure stops all later
    // reads while the position still advances.
    const bool read = state_ == kGood && reader_->readBytesFromArchive(static_cast<size_t>(position_), length, bytes);
    if (!read && state_ == kGood) state_ = kReadFailed;
    position_ += length;
    return read;
}

uint64_t RegionArchiveReader::readInt64() {
    uint8_t bytes[8] = {};
    // A failed read looks like a stored 0, so callers have to check state() to tell the two apart.
    return readBytes(bytes, 8) ? FromBigEndian(bytes) : 0;
}

double RegionArchiveReader::readDouble() {
    const uint64_t pattern = readInt64();
    double value = 0.0;
    std::memcpy(&value, &pattern, sizeof value);
    return value;
}

std::string RegionArchiveReader::readString() {
    const uint64_t length = readInt64();
    if (length == 0 || state_ != kGood) return {};
    // Checked before the vector is made, so a damaged length cannot demand a huge allocation. The
    // position still moves past the claimed bytes.
    if (length > kLongestArchivedText) {
        state_ = kReadFailed;
        position_ += length;
        return {};
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!readBytes(bytes.data(), bytes.size())) return {};
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

void RegionArchiveReader::readFileTo(const wchar_t* path) {
    FILE* file = OpenFileWide(path, L"wb");
    if (file == nullptr) {
        // The size has not been read yet, so the position stays in front of it; the state set here
        // keeps later reads from reaching the host.
        state_ = kFileNotCreated;
        return;
    }
    uint64_t left = readInt64();
    uint8_t chunk[kRegionArchiveChunk];
    while (left > 0 && state_ == kGood) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(left, kRegionArchiveChunk));
        if (!readBytes(chunk, length)) break;
        // A short write to disk also sets kReadFailed, which ends the loop through its condition.
        if (std::fwrite(chunk, 1, length, file) != length) state_ = kReadFailed;
        left -= length;
    }
    std::fclose(file);
}
