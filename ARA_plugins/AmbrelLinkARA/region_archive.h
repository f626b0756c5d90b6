// FepLink's archive in the workstation's project: the writer and reader of its byte stream, in which
// every integer is a big-endian u64 (version, entry count, and per audio modification its persistent ID,
// region count and region blocks: has-file flag, and when set start, end and the region file's bytes).
// Relies on the ARA-style layer's host archive streams and the plug-in's file calls. Host's main thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "ara_host_readers.h"

// The version written; versions 1 and 2 are read.
constexpr uint64_t kRegionArchiveVersion = 2;
// Bytes a file is copied in at most.
constexpr size_t kRegionArchiveChunk = 8192;

class RegionArchiveWriter {
public:
    // Writes the version.
    explicit RegionArchiveWriter(ARA::PlugIn::HostArchiveWriter* writer);
    void writeInt64(uint64_t value);
    void writeDouble(double value);
    // The text's byte length, then its bytes.
    void writeString(const std::string& text);
    // The open file's size, then its bytes from the start.
    void writeFile(FILE* file);
    // Whether a write the host was handed failed (later writes are then not handed over).
    bool failed() const { return failed_; }
    void progress(float fraction) const { writer_->notifyDocumentArchivingProgress(fraction); }

private:
    void writeBytes(const uint8_t* bytes, size_t length);
    ARA::PlugIn::HostArchiveWriter* writer_;
    uint64_t position_ = 0;
    bool failed_ = false;
};

class RegionArchiveReader {
public:
    // States: a data read or write failed, an unsupported version, a region file that cannot be created.
    static constexpr uint32_t kGood = 0;
    static constexpr uint32_t kReadFailed = 1;
    static constexpr uint32_t kUnsupportedVersion = 2;
    static constexpr uint32_t kFileNotCreated = 4;

    // Reads the version; one other than 1 and 2 makes the state kUnsupportedVersion.
    explicit RegionArchiveReader(ARA::PlugIn::HostArchiveReader* reader);
    // 0 when the state is not good or the read fails (state kReadFailed); the position moves by 8 always.
    uint64_t readInt64();
    double readDouble();
    // The length, then that many bytes; the text ends at the first zero byte. Empty for a length of 0 or
    // a bad state.
    std::string readString();
    // Creates the file at path and copies the archived file into it (in chunks of 8192 bytes).
    void readFileTo(const wchar_t* path);
    // Moves the position on by bytes without reading.
    void skip(uint64_t bytes) { position_ += bytes; }
    uint64_t version() const { return version_; }
    uint32_t state() const { return state_; }
    void progress(float fraction) const { reader_->notifyDocumentUnarchivingProgress(fraction); }

private:
    bool readBytes(uint8_t* bytes, size_t length);
    ARA::PlugIn::HostArchiveReader* reader_;
    uint64_t version_ = 0;
    uint64_t position_ = 0;
    uint32_t state_ = kGood;
};
