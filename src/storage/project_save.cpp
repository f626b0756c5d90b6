// Saving a project (see project_save.h).
// Main thread; holds EditMutex from the choice of tracks to the end of the file (except snapshots,
// whose caller holds it).
#include "storage/project_save.h"

#include <unistd.h>

#include <cstdio>

#include "document/document_changes.h"
#include "document/document_title.h"
#include "document/feps/fepple_kind.h"
#include "platform/message_by_key.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "document/progress_overlay.h"
#include "platform/clocks.h"
#include "platform/debug_log_text.h"
#include "platform/file_buffer.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_text.h"
#include "platform/mouse_tracking.h"
#include "platform/mutex.h"
#include "platform/path_strings.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "document/tracks/track_change_mark.h"
#include "platform/debug_log_status.h"
#include "storage/project_file_writer.h"
#include "storage/recent_files.h"
#include "storage/save_commands.h"

namespace {

constexpr uint64_t kBytesPerNote = 5264;
constexpr uint64_t kBytesPerBar = 24580;
constexpr uint64_t kBytesPerTrack = 328;
constexpr uint64_t kBytesAfterWaveFiles = 112;
constexpr uint32_t kPathUnits = 1024;
constexpr uint32_t kProgressTextUnits = 256;

uint64_t AddClamped(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

uint64_t WaveFileBytes(uint32_t track) {
    const TrackTempFileName name = DLTrackTempFileName(track, u"fw", 0);
    char16_t path[kPathUnits];
    GetSharedFolderPath(path, name.text);
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    if (file == nullptr) return 0;
    const int64_t length = GetFileLength(file);
    CloseFile(file);
    return length > 0 ? static_cast<uint64_t>(length) : 0;
}

uint64_t SaveEstimate(const uint32_t* tracks, uint32_t count, bool withWaveFiles) {
    uint64_t estimate = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const DLTrack& record = DLTracks[tracks[i]];
        estimate = AddClamped(estimate, ProjectTrackSizeEstimate(record.noteLists[0].count, record.barCount));
    }
    if (!withWaveFiles) return estimate;
    for (uint32_t i = 0; i < count; ++i) {
        if ((DLTracks[tracks[i]].flags & kTrackFlagCutClear) == 0) {
            estimate = AddClamped(estimate, WaveFileBytes(tracks[i]));
        }
    }
    return AddClamped(estimate, kBytesAfterWaveFiles);
}

void ShowSaveProgress(int32_t percent, void* /*context*/) { SetProgress(percent, nullptr, false); }

// Hands every written byte to the disk: the buffer, the stream, then fsync. True when all succeeded.
bool MakeDurable(FILE* file) {
    if (FlushFileBuffer(file) != nullptr) return false;
    if (std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

// Everything that a save holds while it runs, released in one place whatever the outcome.
struct SaveSession {
    bool interactive;   // not quiet and not a snapshot: busy cursor, progress, failure message
    bool locked = false;
    uint32_t startTime = 0;

    void Begin(const char16_t* path) {
        if (!interactive) return;
        BeginBusyCursor();
        char16_t name[kSplitPathPartCapacity];
        _wsplitpath(path, nullptr, nullptr, name, nullptr);
        char16_t format[kProgressTextUnits];
        LoadAppString("MGS_DLsavingf", format, kProgressTextUnits);
        char16_t text[kProgressTextUnits];
        fb_swprintf(text, kProgressTextUnits, format, name);
        BeginProgress(text, 0, 0, 0, true, -1);
        SetProgress(0, nullptr, false);
    }

    void End(bool saved) {
        if (locked) ReleaseMutex(&EditMutex);
        locked = false;
        char16_t line[64];
        fb_swprintf(line, 64, u"Save took %f secs.\n", static_cast<double>(GetTime100ths() - startTime) / 100.0);
        DebugLogText(line);
        if (!interactive) return;
        EndBusyCursor();
        DebugLogStatus(0, 0, u"");
        EndProgress();
        if (!saved) ShowMessageByKey(0, "ER_DLODLSaveError");
    }
};

// The after-save updates of a good save that is not a snapshot.
void FollowSavedPath(const char16_t* path, int32_t t, bool quiet, bool keepEntryPath) {
    if (t < 0 && !quiet) {
        SetCurrentDocumentPath(path);
        RecentFilesAdd(path);
        DLTrackMarkChanged(1, -1);
    }
    if (!quiet && !keepEntryPath) FepListSetEntryPath(path, -1);
}

}  // namespace

uint64_t ProjectTrackSizeEstimate(uint64_t noteCount, uint64_t barCount) {
    return noteCount * kBytesPerNote + barCount * kBytesPerBar + kBytesPerTrack;
}

bool SaveSpaceIsEnough(uint64_t freeBytes, uint64_t estimate) {
    return freeBytes >= AddClamped(estimate, kSaveSpareBytes);
}

uint64_t SaveSpaceMegabytes(uint64_t estimate) {
    const uint64_t megabytes = AddClamped(estimate, kSaveSpareBytes) >> 20;
    return megabytes < 1 ? 1 : megabytes;
}

void SaveVolumeFolder(const char16_t* path, char16_t* dest, uint32_t capacity) {
    WideCopy(dest, capacity, path);
    const size_t length = WideLength(dest);
    size_t lastSlash = 0;
    bool found = false;
    for (size_t i = 0; i < length; ++i) {
        if (dest[i] == u'/') {
            lastSlash = i;
            found = true;
        }
    }
    if (found && lastSlash > 0) dest[lastSlash] = 0;
}

uint32_t DLSaveTrackList(int32_t t, bool snapshot, uint32_t* tracks) {
    uint32_t count = 0;
    if (t < 0) {
        for (uint32_t k = 0; k < DLNumTracks; ++k) tracks[count++] = k;
        return count;
    }
    if (static_cast<uint32_t>(t) >= DLNumTracks) return 0;
    tracks[count++] = static_cast<uint32_t>(t);
    // An undo snapshot holds the one track it restores into; the restore reads exactly one track, so
    // the Fep's loaded FepCuts (which keep their own histories) are left out of it.
    if (snapshot) return count;
    AnnounceDocumentChange({DocumentChange::FepAboutToBeSaved, t});
    for (uint32_t k = 0; k < DLNumTracks; ++k) {
        if (k == static_cast<uint32_t>(t)) continue;
        const DLTrack& record = DLTracks[k];
        if ((record.flags & kTrackSlotInUse) == 0 || record.audioTrack != t) continue;
        if (FepIsFeppleCut(static_cast<int32_t>(k))) continue;
        tracks[count++] = k;
    }
    return count;
}

int32_t DLSaveProject(const char16_t* path, int32_t /*entryIndex*/, bool quiet, bool backupMagic, bool snapshot,
                      int32_t track, bool keepEntryPath, int32_t /*reserved*/) {
    // A path too long for "<path>.tmp" is refused rather than cut, so that a shortened name can
    // never stand for another file.
    if (path == nullptr || path[0] == 0 || WideLength(path) >= kPathUnits) return 0;
    // The target is replaced only by a finished file: when it exists the new file is written beside
    // it and renamed over it at the end. A stale temporary file is emptied by the open if it cannot
    // be deleted; the target itself is never opened for writing while it holds the previous save.
    char16_t tempPath[kPathUnits + 8];
    const bool useTemp = !snapshot && FileExists(path) == 1;
    if (useTemp) {
        fb_swprintf(tempPath, kPathUnits + 8, u"%s.tmp", path);
        if (FileExists(tempPath) == 1) DeleteFileChecked(tempPath);
    }
    const char16_t* target = useTemp ? tempPath : path;

    SaveSession session{!quiet && !snapshot};
    session.Begin(path);
    if (!snapshot) session.locked = WaitForMutex(&EditMutex, kWaitForever) == 0;
    session.startTime = GetTime100ths();

    const int32_t t = snapshot && track < 0 ? DLCurrentTrack : track;
    uint32_t tracks[kMaxTracks];
    const uint32_t count = DLSaveTrackList(t, snapshot, tracks);
    const uint64_t estimate = SaveEstimate(tracks, count, !quiet && !snapshot);
    char16_t folder[kPathUnits];
    SaveVolumeFolder(path, folder, kPathUnits);
    if (!SaveSpaceIsEnough(GetFreeDiskSpace(folder), estimate)) {
        ShowMessageByKey(0, "ER_DLdiscsplowondrive2", static_cast<int32_t>(SaveSpaceMegabytes(estimate)));
        session.End(false);
        return 0;
    }
    FILE* file = OpenFile(target, kFileModeWrite, true, kProjectFileBufferBytes);
    if (file == nullptr) {
        session.End(false);
        return 0;
    }
    const ProjectWriteForm form{backupMagic, snapshot};
    bool saved = WriteProjectLayout(file, tracks, count, form, quiet ? nullptr : ShowSaveProgress, nullptr) == 1;
    if (saved && !MakeDurable(file)) saved = false;
    if (CloseFile(file) != nullptr) saved = false;
    if (saved && useTemp && RenameFile(tempPath, path) != nullptr) saved = false;
    if (!saved) {
        // An incomplete file never stands in for a document: the temporary file goes, and a new
        // target that was being written directly goes with it.
        DeleteFileChecked(target);
    }
    if (saved && !snapshot) FollowSavedPath(path, t, quiet, keepEntryPath);
    session.End(saved);
    return saved ? 1 : 0;
}
