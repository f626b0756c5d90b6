// Registering, filling, flushing and dropping a file's private I/O buffer in the slot table of
// platform/buffered_file.h. Runs on the thread that owns the file; the table's claim and release are
// safe against other threads doing the same for their files.
#include "platform/file_buffer.h"

#include <new>

#include "platform/buffered_file.h"
#include "platform/file_layer.h"

namespace {

BufferedFileSlot* SlotOf(FILE* file) { return BufferedFileSlotAt(BufferedFileFind(file)); }

}  // namespace

bool RegisterFileBuffer(FILE* file, uint32_t mode, uint64_t bufferSize) {
    if (file == nullptr || bufferSize == 0) return false;
    if (mode != kFileModeRead && mode != kFileModeWrite && mode != kFileModeAppendRead) return false;
    const int32_t index = BufferedFileClaimSlot(file);
    if (index < 0) return false;
    BufferedFileSlot* slot = BufferedFileSlotAt(index);
    // Callers ask for tens of megabytes; when that much is not to be had the file simply works unbuffered.
    slot->buffer.reset(new (std::nothrow) uint8_t[bufferSize]);
    if (!slot->buffer) {
        BufferedFileReleaseSlot(index);
        return false;
    }
    slot->size = bufferSize;
    slot->position = 0;
    slot->mode = mode;
    if (mode == kFileModeRead) FillReadBuffer(file);
    return true;
}

FileErrorRecord* FillReadBuffer(FILE* file) {
    FileErrorRecord* record = BeginFileErrorReport();
    BufferedFileSlot* slot = SlotOf(file);
    if (slot == nullptr || slot->mode != kFileModeRead) return record;
    slot->size = std::fread(slot->buffer.get(), 1, slot->size, file);
    slot->position = 0;
    return nullptr;
}

FileErrorRecord* FlushFileBuffer(FILE* file) {
    BeginFileErrorReport();
    BufferedFileSlot* slot = SlotOf(file);
    if (slot == nullptr || (slot->mode != kFileModeWrite && slot->mode != kFileModeAppendRead)) return nullptr;
    if (slot->flushFailed) return ReportFileError("ER_nobytesstored");
    if (slot->position == 0) return nullptr;
    // The bytes count as stored only once the system has taken them, so a full disk shows here and not
    // first at the close.
    const size_t written = std::fwrite(slot->buffer.get(), 1, slot->position, file);
    if (written != slot->position || std::fflush(file) != 0) {
        slot->flushFailed = true;
        return ReportFileError("ER_nobytesstored");
    }
    slot->position = 0;
    return nullptr;
}

void DropFileBuffer(FILE* file) {
    const int32_t index = BufferedFileFind(file);
    if (index >= 0) BufferedFileReleaseSlot(index);
}
