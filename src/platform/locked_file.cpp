// Files shared between processes under flock(2) (see locked_file.h). The lock is taken before anything
// changes the file: a process that finds it held must leave a queue that another process is writing
// exactly as it is.
#include "platform/locked_file.h"

#include <sys/file.h>
#include <unistd.h>

#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/file_string_io.h"
#include "platform/buffered_file.h"

FILE* OpenLockedFile(const char16_t* path, uint32_t flags) {
    if (path == nullptr || path[0] == u'\0') return nullptr;
    if (FileExists(path) == 0) {
        // Append mode creates a missing file and never empties one that another process made and
        // filled between the test and this open.
        FILE* made = OpenFile(path, kFileModeAppendRead, true, 0);
        if (made != nullptr) CloseFile(made);
        if (FileExists(path) == 0) return nullptr;
    }
    FILE* file = OpenFile(path, kFileModeReadWrite, false, 0);
    if (file == nullptr) return nullptr;
    const int descriptor = fileno(file);
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        CloseFile(file);
        return nullptr;
    }
    if ((flags & kLockedFileRecreate) != 0) {
        if (ftruncate(descriptor, 0) != 0) {
            flock(descriptor, LOCK_UN);
            CloseFile(file);
            return nullptr;
        }
        std::rewind(file);
    }
    return file;
}

FileErrorRecord* CloseLockedFile(FILE* file) {
    if (file == nullptr) return CloseFile(file);
    // The stream may still hold bytes of the last writes; they must reach the file while it is locked.
    std::fflush(file);
    flock(fileno(file), LOCK_UN);
    return CloseFile(file);
}

FileErrorRecord* LockedWriteLineA(FILE* file, const char* text) { return WriteLineA(file, text); }
int64_t LockedFileLength(FILE* file) { return GetFileLength(file); }
int32_t LockedReadInt32(FILE* file) { return ReadInt32(file); }
int64_t LockedReadInt64(FILE* file) { return ReadInt64(file); }
uint16_t LockedReadUInt16(FILE* file) { return ReadUInt16(file); }
int32_t LockedReadByte(FILE* file) { return ReadFileByte(file); }
void LockedReadWideLine(FILE* file, char16_t* destination, uint32_t capacity) {
    ReadWideLine(file, destination, capacity);
}
FileErrorRecord* LockedWriteInt32(FILE* file, int32_t value) { return WriteInt32(file, value); }
FileErrorRecord* LockedWriteInt64(FILE* file, int64_t value) { return WriteInt64(file, value); }
FileErrorRecord* LockedWriteUInt16(FILE* file, uint16_t value) { return WriteUInt16(file, value); }
FileErrorRecord* LockedWriteByte(FILE* file, int32_t value) { return WriteFileByte(file, value); }
FileErrorRecord* LockedWriteWideLine(FILE* file, const char16_t* text) { return WriteWideLine(file, text); }
FileErrorRecord* LockedWriteFloat32(FILE* file, float value) { return WriteFloat32(file, value); }
float LockedReadFloat32(FILE* file) { return ReadFloat32(file); }
FileErrorRecord* LockedSeek(FILE* file, int64_t offset) { return SeekFile(file, offset); }
int64_t LockedTell(FILE* file) { return TellFile(file); }
