// Opening by mode code, closing, positioning and moving bytes, buffered or not; the open-failure
// message. Relies on platform/buffered_file.h and platform/file_buffer.h for buffered files, on
// platform/posix_path.h for paths, and on message_text.h, wide_format.h and platform/message_box.h for the
// "ER_noopen_" message. No shared state besides the buffered-file table; a file stays on its thread.
#include "platform/file_layer.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>

#include "platform/buffered_file.h"
#include "platform/file_buffer.h"
#include "platform/message_box.h"
#include "platform/message_text.h"
#include "platform/posix_path.h"
#include "platform/wide_format.h"

namespace {

// Units of the "ER_noopen_" text and of the whole open-failure message.
constexpr uint32_t kOpenFailureTextCapacity = 64;
constexpr uint32_t kOpenFailureMessageCapacity = 512;

// Codes are compared whole, not as bit flags: 192 gives "ab+" and is not 64 and 128 combined. Null
// marks a code outside the four, which OpenFile turns into EINVAL.
const char16_t* StreamModeOf(uint32_t mode) {
    switch (mode) {
        case kFileModeRead: return u"rb";
        case kFileModeWrite: return u"wb";
        case kFileModeAppendRead: return u"ab+";
        case kFileModeReadWrite: return u"rb+";
        default: return nullptr;
    }
}

// Takes the error number as a parameter instead of reading errno here, because LoadString runs
// first and may change errno.
void ShowOpenFailure(const char16_t* path, int errorNumber) {
    char16_t text[kOpenFailureTextCapacity];
    LoadString(0, "ER_noopen_", text, kOpenFailureTextCapacity);
    char16_t message[kOpenFailureMessageCapacity];
    fb_swprintf(message, kOpenFailureMessageCapacity, u"%s%s (%d)", text, path != nullptr ? path : u"",
                errorNumber);
    ShowMessage(0, message, 0);
}

}  // namespace

// Each refusal sets errno itself, since no system call has run to do so; OpenFile reads it right
// after a null return.
FILE* _wfopen(const char16_t* path, const char16_t* mode) {
    if (mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    if (path == nullptr || path[0] == u'\0') {
        errno = ENOENT;
        return nullptr;
    }
    std::string posixPath;
    if (!WidePathToPosixString(path, &posixPath)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    // Stream modes are a few ASCII letters.
    std::string streamMode;
    for (const char16_t* unit = mode; *unit != u'\0'; ++unit) {
        // Up to 0x7F the narrowing cast below keeps the unit's value; a larger one could turn into
        // a different character.
        if (*unit > 0x7F) {
            errno = EINVAL;
            return nullptr;
        }
        streamMode.push_back(static_cast<char>(*unit));
    }
    return std::fopen(posixPath.c_str(), streamMode.c_str());
}

FILE* OpenFile(const char16_t* path, uint32_t mode, bool showError, uint32_t bufferSize) {
    const char16_t* streamMode = StreamModeOf(mode);
    FILE* file = nullptr;
    if (streamMode == nullptr) {
        errno = EINVAL;
    } else {
        file = _wfopen(path, streamMode);
    }
    if (file == nullptr) {
        // Saved before anything else runs, as later library calls may overwrite errno.
        const int errorNumber = errno;
        if (showError) ShowOpenFailure(path, errorNumber);
        return nullptr;
    }
    // The result can be ignored: without a buffer the file works straight on the stream. A read
    // file is filled here, so its stream has already moved: with a 4096-byte buffer on a 1000-byte
    // file, TellFile answers 1000 before the first ReadBytes.
    if (bufferSize != 0) RegisterFileBuffer(file, mode, bufferSize);
    return file;
}

FileErrorRecord* CloseFile(FILE* stream) {
    BeginFileErrorReport();
    if (stream == nullptr) return ReportFileError("ER_noclose");
    // Null also comes back for read files and files without a buffer, so these count as flushed.
    // The outcome is kept until after fclose, so that a failed flush still closes the stream.
    const bool flushed = FlushFileBuffer(stream) == nullptr;
    // The slot goes back before the stream is closed, so a stream opened later at the same address
    // never finds this file's buffer.
    DropFileBuffer(stream);
    const bool closed = std::fclose(stream) == 0;
    if (!flushed) return ReportFileError("ER_nobytesstored");
    if (!closed) return ReportFileError("ER_noclose");
    return nullptr;
}

FileErrorRecord* SeekFile(FILE* stream, int64_t offset) {
    BeginFileErrorReport();
    if (stream == nullptr || fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0) {
        return ReportFileError("ER_noseek");
    }
    return nullptr;
}

int64_t TellFile(FILE* stream) {
    if (stream == nullptr) return -1;
    return static_cast<int64_t>(ftello(stream));
}

// Its successful seeks also clear the stream's end-of-file flag, so an unbuffered file that had
// reached its end answers false to IsEndOfFile until another read hits the end.
int64_t GetFileLength(FILE* stream) {
    if (stream == nullptr) return -1;
    const off_t saved = ftello(stream);
    if (saved < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
    const off_t length = ftello(stream);
    fseeko(stream, saved, SEEK_SET);
    return static_cast<int64_t>(length);
}

// The stream's flag is set by a read that runs into the end, not by reaching the last byte.
// Reading exactly 100 bytes of a 100-byte unbuffered file still gives false, while a 4096-byte
// fill of it comes short at once, so the answer turns true when the position reaches 100.
bool IsEndOfFile(FILE* stream) {
    const BufferedFileSlot* slot = BufferedFileSlotAt(BufferedFileFind(stream));
    if (slot != nullptr && slot->mode == kFileModeRead && slot->position < slot->size) return false;
    return std::feof(stream) != 0;
}

uint64_t ReadBytes(FILE* stream, void* destination, uint64_t count) {
    uint64_t delivered = 0;
    // Null means the buffer handled the request, even if short: 10 wanted and 7 delivered returns
    // 3. Otherwise the stream is read directly.
    if (BufferedFileRead(stream, destination, count, false, &delivered) == nullptr) return count - delivered;
    return count - std::fread(destination, 1, count, stream);
}

FileErrorRecord* WriteBytes(FILE* stream, const void* source, uint64_t count) {
    FileErrorRecord* result = BufferedFileWrite(stream, source, count, false);
    // A buffered file that failed stays failed: its bytes never go round the buffer, out of order.
    if (result == nullptr || BufferedFileFind(stream) >= 0) return result;
    if (std::fwrite(source, 1, count, stream) != count) return BeginFileErrorReport();
    return nullptr;
}

uint64_t SkipBytes(FILE* stream, uint64_t count) {
    // Buffered files must be skipped through the buffer, because the stream already stands past
    // the bytes waiting there. If 10 bytes are asked for and the fifth read fails, 6 is returned.
    const bool buffered = BufferedFileFind(stream) >= 0;
    for (uint64_t skipped = 0; skipped < count; ++skipped) {
        if (buffered) {
            uint8_t dropped = 0;
            uint64_t delivered = 0;
            BufferedFileRead(stream, &dropped, 1, false, &delivered);
            if (delivered == 0) return count - skipped;
        } else if (std::fgetc(stream) == EOF) {
            return count - skipped;
        }
    }
    return 0;
}

int32_t CopyFileBytes(FILE* destination, FILE* source, int64_t count, uint32_t chunkSize) {
    if (count < 0) count = GetFileLength(source);
    // Tested before chunkSize, so an empty copy succeeds even with a chunk size of 0.
    if (count < 1) return 1;
    if (chunkSize == 0) return 0;
    // No piece exceeds this size, as remaining never exceeds count: 10 bytes in chunks of 4 go as
    // 4, 4 and 2, and 3 bytes in chunks of 4096 need a 3-byte buffer.
    const uint64_t bufferSize = std::min<uint64_t>(chunkSize, static_cast<uint64_t>(count));
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bufferSize]);
    if (!buffer) return 0;
    int64_t remaining = count;
    while (remaining >= 1) {
        const uint64_t piece = std::min<uint64_t>(static_cast<uint64_t>(remaining), chunkSize);
        // A short piece is not written, but pieces copied earlier stay in the destination.
        if (ReadBytes(source, buffer.get(), piece) != 0) return 0;
        if (WriteBytes(destination, buffer.get(), piece) != nullptr) return 0;
        remaining -= static_cast<int64_t>(piece);
    }
    return 1;
}
