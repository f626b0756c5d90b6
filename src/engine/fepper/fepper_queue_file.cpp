// The Fepper queue file (see fepper_queue_file.h). Relies on platform/locked_file.h for the lock and
// the field routines, platform/folders.h for the shared folder and platform/message_box.h for the
// user. Main thread of each process.
#include "engine/fepper/fepper_queue_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/message_box.h"
#include "engine/fepper/fepper_queue_entry.h"
#include "platform/buffered_file.h"
#include "platform/clocks.h"
#include "platform/folders.h"
#include "platform/path_strings.h"
#include "platform/task.h"
#include "platform/wide_string.h"
#include "platform/locked_file.h"

namespace {

constexpr const char16_t* kQueueFileName = u"FepperFiles.dat";
constexpr const char16_t* kNoMemoryForEntries = u"Could not allocate memory for Fepper Entries";

// The first version that carries each later field.
constexpr uint16_t kVersionTimes = 2;
constexpr uint16_t kVersionWideFlags = 3;
constexpr uint16_t kVersionMutedVideo = 4;
constexpr uint16_t kVersionCutName = 5;
constexpr uint16_t kVersionJobParams = 6;
constexpr uint16_t kVersionSampleFields = 7;

// Opens with the tries and pauses of every load and handle-less save.
FILE* OpenWithRetries() {
    for (int32_t attempt = 1; attempt <= kFepperQueueOpenTries; ++attempt) {
        FILE* file = FepperQueueOpen(false);
        if (file != nullptr) return file;
        if (attempt < kFepperQueueOpenTries) SleepMs(kFepperQueueRetryMs + std::rand() % 100);
    }
    return nullptr;
}

// Bytes of the shortest entry of a file of the given version, every text empty (its CR LF alone).
uint64_t LeastEntryBytes(uint16_t version) {
    uint64_t bytes = 4 + 4 + 1 + 1 + 4;  // two texts, state, one-byte flags, worker value
    if (version >= kVersionTimes) bytes += 8;
    if (version >= kVersionWideFlags) bytes += 3;
    if (version >= kVersionMutedVideo) bytes += 4;
    if (version >= kVersionCutName) bytes += 4;
    if (version >= kVersionJobParams) bytes += 16;
    if (version >= kVersionSampleFields) bytes += 13;
    return bytes;
}

// Reads one entry of a file of the given version into a cleared record; fields the version lacks
// get the values an older Korvo meant by their absence.
void ReadEntry(FILE* file, uint16_t version, FepperQueueEntry* entry) {
    *entry = FepperQueueEntry{};
    LockedReadWideLine(file, entry->sourcePath, kFepperPathCapacity);
    LockedReadWideLine(file, entry->fepPath, kFepperPathCapacity);
    entry->state = static_cast<uint8_t>(LockedReadByte(file));
    if (version >= kVersionWideFlags) {
        entry->flags = static_cast<uint32_t>(LockedReadInt32(file));
    } else {
        entry->flags = static_cast<uint8_t>(LockedReadByte(file));
    }
    entry->workerValue = LockedReadInt32(file);
    entry->startTime = -1.0f;
    entry->endTime = -1.0f;
    if (version >= kVersionTimes) {
        entry->startTime = LockedReadFloat32(file);
        entry->endTime = LockedReadFloat32(file);
    }
    if (version >= kVersionMutedVideo) LockedReadWideLine(file, entry->mutedVideoName, kFepperPathCapacity);
    if (version >= kVersionCutName) LockedReadWideLine(file, entry->cutName, kFepperCutNameCapacity);
    if (version >= kVersionJobParams) {
        for (int32_t& value : entry->jobParams) value = LockedReadInt32(file);
    } else {
        entry->jobParams[0] = 1;
    }
    if (version >= kVersionSampleFields) {
        for (uint8_t& number : entry->sampleNumbers) number = static_cast<uint8_t>(LockedReadByte(file));
        entry->sampleValue = LockedReadUInt16(file);
        LockedReadInt64(file);
    }
}

// Writes one entry in the layout of version 7; false when any field failed.
bool WriteEntry(FILE* file, const FepperQueueEntry& entry) {
    bool written = LockedWriteWideLine(file, entry.sourcePath) == nullptr;
    written &= LockedWriteWideLine(file, entry.fepPath) == nullptr;
    written &= LockedWriteByte(file, entry.state) == nullptr;
    written &= LockedWriteInt32(file, static_cast<int32_t>(entry.flags)) == nullptr;
    written &= LockedWriteInt32(file, entry.workerValue) == nullptr;
    written &= LockedWriteFloat32(file, entry.startTime) == nullptr;
    written &= LockedWriteFloat32(file, entry.endTime) == nullptr;
    written &= LockedWriteWideLine(file, entry.mutedVideoName) == nullptr;
    written &= LockedWriteWideLine(file, entry.cutName) == nullptr;
    for (int32_t value : entry.jobParams) written &= LockedWriteInt32(file, value) == nullptr;
    for (uint8_t number : entry.sampleNumbers) written &= LockedWriteByte(file, number) == nullptr;
    written &= LockedWriteUInt16(file, entry.sampleValue) == nullptr;
    written &= LockedWriteInt64(file, 0) == nullptr;
    return written;
}

// The queue becomes empty in memory.
void ForgetEntries() {
    FepperQueueCount = 0;
    FepperQueueResize();
}

// A file name without folder and with the given number of trailing extensions removed.
void NameWithoutExtensions(const char16_t* path, int32_t extensions, char16_t* name) {
    WideCopy(name, kFepperPathCapacity, PointAfterLastSlash(path));
    for (int32_t removed = 0; removed < extensions; ++removed) {
        char16_t* dot = nullptr;
        for (char16_t* unit = name; *unit != 0; ++unit) {
            if (*unit == u'.') dot = unit;
        }
        if (dot == nullptr) return;
        *dot = 0;
    }
}

}  // namespace

const char16_t* FepperQueueFilePath() {
    static char16_t path[kFolderPathCapacity] = {};
    if (path[0] == 0) GetSharedFilePath(path, kQueueFileName);
    return path;
}

FILE* FepperQueueOpen(bool create) {
    FILE* file = OpenLockedFile(FepperQueueFilePath(), create ? kLockedFileRecreate : 0);
    // A Fepper process started while the queue is open must not inherit the descriptor: the lock
    // belongs to the open file, so an inherited copy would keep the queue locked for the child's life.
    if (file != nullptr) fcntl(fileno(file), F_SETFD, fcntl(fileno(file), F_GETFD) | FD_CLOEXEC);
    return file;
}

bool FepperQueueLoad(FILE** keepOpen) {
    FILE* file = OpenWithRetries();
    if (file == nullptr) return false;
    const int64_t length = LockedFileLength(file);
    const int32_t marker = LockedReadInt32(file);
    if (length > 0 && marker != kFepperQueueMarker) {
        // A writer stopped half-way. The file is emptied through this handle, under the lock already
        // held: closing and making it again would let another process write a queue in between, which
        // would then be wiped.
        if (ftruncate(fileno(file), 0) != 0) {
            CloseLockedFile(file);
            return false;
        }
        LockedSeek(file, 0);
        ForgetEntries();
    } else if (length <= 0) {
        ForgetEntries();
    } else {
        const uint16_t version = LockedReadUInt16(file);
        LockedReadInt32(file);   // time of writing
        LockedReadUInt16(file);  // reserved
        const uint16_t count = LockedReadUInt16(file);
        // A count the rest of the file cannot hold is damage: the load fails at once, before anything
        // is made, and the file is left for a look at it (it is not a half-written file to empty).
        if (!StoredCountFits(file, count, LeastEntryBytes(version))) {
            CloseLockedFile(file);
            ForgetEntries();
            return false;
        }
        FepperQueueCount = count;
        if (!FepperQueueResize()) {
            CloseLockedFile(file);
            FepperQueueCount = 0;
            ShowMessage(0, kNoMemoryForEntries, 0);
            return false;
        }
        for (uint32_t i = 0; i < FepperQueueCount; ++i) ReadEntry(file, version, &FepperQueueEntries[i]);
    }
    if (keepOpen != nullptr) {
        *keepOpen = file;
    } else {
        CloseLockedFile(file);
    }
    return true;
}

bool FepperQueueSave(FILE* handle) {
    FILE* file = handle;
    if (file == nullptr) {
        file = OpenWithRetries();
        if (file == nullptr) return false;
    }
    bool written = LockedSeek(file, 0) == nullptr;
    written &= LockedWriteInt32(file, 0) == nullptr;
    written &= LockedWriteUInt16(file, kFepperQueueVersion) == nullptr;
    written &= LockedWriteInt32(file, static_cast<int32_t>(GetUnixTime())) == nullptr;
    written &= LockedWriteUInt16(file, 0) == nullptr;
    written &= LockedWriteUInt16(file, static_cast<uint16_t>(FepperQueueCount)) == nullptr;
    for (uint32_t i = 0; written && i < FepperQueueCount; ++i) written = WriteEntry(file, FepperQueueEntries[i]);
    // Only a whole queue gets the marker; a file left without it is emptied by the next load.
    if (written) {
        written = LockedSeek(file, 0) == nullptr && LockedWriteInt32(file, kFepperQueueMarker) == nullptr;
    }
    const bool closed = CloseLockedFile(file) == nullptr;
    return written && closed;
}

bool FepperQueueHasSource(const char16_t* path, bool byName) {
    if (path == nullptr) return false;
    char16_t wanted[kFepperPathCapacity];
    char16_t name[kFepperPathCapacity];
    if (byName) NameWithoutExtensions(path, 2, wanted);
    for (uint32_t i = 0; FepperQueueEntries != nullptr && i < FepperQueueCount; ++i) {
        const FepperQueueEntry& entry = FepperQueueEntries[i];
        if (entry.state == kFepperJobDone) continue;
        if (WideCompare(entry.sourcePath, path) == 0) return true;
        if (!byName) continue;
        NameWithoutExtensions(entry.sourcePath, 1, name);
        if (WideCompare(name, wanted) == 0) return true;
    }
    return false;
}
