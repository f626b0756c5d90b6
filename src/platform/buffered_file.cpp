// The buffered-file table and the byte movement through a file's buffer. Slots are claimed with a
// compare-and-swap on their file key and freed by clearing it, so claims, frees and lookups on different
// threads never wait for each other; a slot's other fields are touched only by its file's thread.
// Refills and flushes are the file layer's (platform/file_buffer.h).
#include "platform/buffered_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/file_buffer.h"
#include "platform/file_layer.h"

namespace {

BufferedFileTable bufferedFiles;

// Reads from a write buffer's file: the waiting bytes go out first so the stream is current, then the
// bytes come straight from the stream. Used for files opened to append and read (mode 192).
uint64_t ReadPastWriteBuffer(FILE* file, uint8_t* dest, uint64_t n, bool reverse) {
    if (FlushFileBuffer(file) != nullptr) return 0;
    uint64_t done = 0;
    for (; done < n; ++done) {
        const int byte = std::fgetc(file);
        if (byte == EOF) break;
        dest[reverse ? n - 1 - done : done] = static_cast<uint8_t>(byte);
    }
    return done;
}

// Copies k bytes from the read buffer at its position into the run of n bytes, at offset done.
void CopyOut(const BufferedFileSlot& slot, uint8_t* dest, uint64_t n, uint64_t done, uint64_t k,
             bool reverse) {
    const uint8_t* from = slot.buffer.get() + slot.position;
    if (!reverse) {
        std::memcpy(dest + done, from, k);
        return;
    }
    for (uint64_t j = 0; j < k; ++j) dest[n - 1 - done - j] = from[j];
}

// Copies k bytes of the run of n bytes, from offset done, into the write buffer at its position.
void CopyIn(BufferedFileSlot& slot, const uint8_t* src, uint64_t n, uint64_t done, uint64_t k, bool reverse) {
    uint8_t* to = slot.buffer.get() + slot.position;
    if (!reverse) {
        std::memcpy(to, src + done, k);
        return;
    }
    for (uint64_t j = 0; j < k; ++j) to[j] = src[n - 1 - done - j];
}

bool IsWriteMode(uint32_t mode) { return mode == kFileModeWrite || mode == kFileModeAppendRead; }

}  // namespace

int32_t BufferedFileFind(FILE* file) {
    if (file == nullptr) return -1;
    for (int32_t index = 0; index < kBufferedFileSlotCount; ++index) {
        if (bufferedFiles.slots[index].file.load(std::memory_order_acquire) == file) return index;
    }
    return -1;
}

int32_t BufferedFileClaimSlot(FILE* file) {
    if (file == nullptr) return -1;
    for (int32_t index = 0; index < kBufferedFileSlotCount; ++index) {
        BufferedFileSlot& slot = bufferedFiles.slots[index];
        FILE* expected = nullptr;
        if (!slot.file.compare_exchange_strong(expected, file, std::memory_order_acq_rel)) continue;
        slot.buffer.reset();
        slot.size = 0;
        slot.position = 0;
        slot.mode = 0;
        slot.flushFailed = false;
        bufferedFiles.count.fetch_add(1, std::memory_order_relaxed);
        return index;
    }
    return -1;
}

BufferedFileSlot* BufferedFileSlotAt(int32_t index) {
    if (index < 0 || index >= kBufferedFileSlotCount) return nullptr;
    return &bufferedFiles.slots[index];
}

void BufferedFileReleaseSlot(int32_t index) {
    BufferedFileSlot* slot = BufferedFileSlotAt(index);
    if (slot == nullptr || slot->file.load(std::memory_order_relaxed) == nullptr) return;
    slot->buffer.reset();
    slot->size = 0;
    slot->position = 0;
    slot->mode = 0;
    slot->flushFailed = false;
    bufferedFiles.count.fetch_sub(1, std::memory_order_relaxed);
    // Last: once the key is clear another thread may claim the slot and reset its fields.
    slot->file.store(nullptr, std::memory_order_release);
}

uint32_t BufferedFileCount() { return bufferedFiles.count.load(std::memory_order_relaxed); }

FileErrorRecord* BufferedFileRead(FILE* file, void* dest, uint64_t n, bool reverse, uint64_t* delivered) {
    FileErrorRecord* record = BeginFileErrorReport();
    if (delivered != nullptr) *delivered = 0;
    const int32_t index = BufferedFileFind(file);
    if (index < 0) return record;
    BufferedFileSlot& slot = bufferedFiles.slots[index];
    uint8_t* bytes = static_cast<uint8_t*>(dest);
    if (slot.mode != kFileModeRead) {
        const uint64_t got = IsWriteMode(slot.mode) ? ReadPastWriteBuffer(file, bytes, n, reverse) : 0;
        if (delivered != nullptr) *delivered = got;
        return nullptr;
    }

    // Most fields are a few bytes that lie wholly in the buffer: one copy and done.
    if (n <= 8 && !reverse && slot.size - slot.position >= n) {
        std::memcpy(bytes, slot.buffer.get() + slot.position, n);
        slot.position += n;
        if (delivered != nullptr) *delivered = n;
        return nullptr;
    }

    uint64_t done = 0;
    for (;;) {
        const uint64_t k = std::min(n - done, slot.size - slot.position);
        if (k > 0) {
            CopyOut(slot, bytes, n, done, k, reverse);
            slot.position += k;
            done += k;
        }
        if (done == n) break;
        FillReadBuffer(file);
        if (slot.size == 0) break;  // the end of the file: the rest of dest keeps its values
    }
    if (delivered != nullptr) *delivered = done;
    return nullptr;
}

FileErrorRecord* BufferedFileWrite(FILE* file, const void* src, uint64_t n, bool reverse) {
    FileErrorRecord* record = BeginFileErrorReport();
    const int32_t index = BufferedFileFind(file);
    if (index < 0) return record;
    BufferedFileSlot& slot = bufferedFiles.slots[index];
    // A read buffer takes no bytes, and once a flush has failed the file is incomplete: writing on
    // would put later fields where earlier ones belong.
    if (!IsWriteMode(slot.mode) || slot.flushFailed || slot.size == 0) return ReportFileError("ER_nobytesstored");

    const uint8_t* bytes = static_cast<const uint8_t*>(src);
    uint64_t done = 0;
    while (done < n) {
        if (slot.position > 0 && slot.size - slot.position < n - done) {
            if (FileErrorRecord* failure = FlushFileBuffer(file)) return failure;
        }
        const uint64_t k = std::min(n - done, slot.size - slot.position);
        CopyIn(slot, bytes, n, done, k, reverse);
        slot.position += k;
        done += k;
    }
    return nullptr;
}

int32_t ReadFileByte(FILE* file) {
    uint8_t value = 0;
    if (BufferedFileRead(file, &value, 1, false) != nullptr) return std::fgetc(file);
    return value;
}

FileErrorRecord* WriteFileByte(FILE* file, int32_t value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    FileErrorRecord* result = BufferedFileWrite(file, &byte, 1, false);
    if (result == nullptr || BufferedFileFind(file) >= 0) return result;
    if (std::fputc(byte, file) == EOF) return BeginFileErrorReport();
    return nullptr;
}

int64_t RemainingFileBytes(FILE* file) {
    if (file == nullptr) return -1;
    // The length comes from the descriptor, so the stream is never moved: a seek would throw away
    // what the stream has read ahead and the caller's next read would pay for it again.
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    const int64_t position = TellFile(file);
    if (position < 0) return -1;
    int64_t remaining = static_cast<int64_t>(status.st_size) - position;
    const BufferedFileSlot* slot = BufferedFileSlotAt(BufferedFileFind(file));
    if (slot != nullptr && slot->mode == kFileModeRead) {
        // The stream stands at the end of the latest fill; the bytes of the fill not yet handed out
        // are still to be read.
        remaining += static_cast<int64_t>(slot->size - slot->position);
    } else if (slot != nullptr && IsWriteMode(slot->mode)) {
        remaining += static_cast<int64_t>(slot->position);
    }
    return std::max<int64_t>(0, remaining);
}

bool StoredCountFits(FILE* file, uint64_t count, uint64_t leastBytes) {
    if (count == 0 || leastBytes == 0) return true;
    // Most counts are small and lie inside the buffer already filled: no system call for those.
    const BufferedFileSlot* slot = BufferedFileSlotAt(BufferedFileFind(file));
    if (slot != nullptr && slot->mode == kFileModeRead && count <= (slot->size - slot->position) / leastBytes) {
        return true;
    }
    const int64_t remaining = RemainingFileBytes(file);
    if (remaining < 0) return true;
    return count <= static_cast<uint64_t>(remaining) / leastBytes;
}
