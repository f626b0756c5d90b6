// Reading and saving the status file (see session_status.h): the file's header, the leading fields
// (FepList path, default value slots) and the order of the start-up steps around the reading. The
// later fields, with the other subsystems' state, are in session_status_later_fields.cpp. Main thread.
#include "storage/session_status.h"

#include <unistd.h>

#include <cstdio>

#include "document/metronome_layers.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/mutex.h"
#include "platform/stored_data_reset.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_file.h"
#include "storage/session_status_fields.h"
#include "storage/session_status_hooks.h"
#include "storage/session_status_values.h"
#include "storage/status_file.h"

MutexHandle StatusFileMutex = nullptr;

namespace {

// The first version of each of the leading fields.
constexpr uint16_t kCarriedByte4From = 2;
constexpr uint16_t kIgnoredTripleFrom = 3;
constexpr uint16_t kValueSlotsFrom = 15;
constexpr uint16_t kValueSlotsKeptFrom = 19;
constexpr uint16_t kValueSlotsRenumberedFrom = 21;
constexpr uint16_t kBlockVersionFrom = 23;
constexpr uint16_t kVexmoorFlagFrom = 26;
// Before the renumbering, file slots 0-2 kept their numbers and 3-11 moved up by two.
constexpr int kOldSlotsKeptBelow = 3;
constexpr int kOldSlotCount = 12;
constexpr int kOldSlotShift = 2;
// The block version of files older than the field that names it.
constexpr uint16_t kOldBlockVersion = 0;

// Reads the value slots of field 14 into DefaultFepValueSlots, mapping files older than the renumbering;
// slots past the table are read and dropped. Versions before 19 keep the defaults and carried word 4 is
// cleared with them.
bool ReadValueSlots(const StatusReader& in, uint16_t version) {
    uint16_t count = 0;
    if (!in.UInt16(&count)) return false;
    const bool renumbered = version >= kValueSlotsRenumberedFrom;
    for (int fileSlot = 0; fileSlot < count; ++fileSlot) {
        uint8_t enabled = 0;
        float value = 0.0f;
        if (!in.Byte(&enabled) || !in.Float32(&value)) return false;
        int slot = fileSlot;
        if (!renumbered) {
            if (fileSlot >= kOldSlotCount) continue;
            if (fileSlot >= kOldSlotsKeptBelow) slot = fileSlot + kOldSlotShift;
        }
        if (slot >= kFepValueSlotCount) continue;
        DefaultFepValueSlots[slot] = FepValueSlot{value, static_cast<uint8_t>(enabled != 0 ? 1 : 0)};
    }
    if (!renumbered) {
        for (int slot = kOldSlotsKeptBelow; slot < kOldSlotsKeptBelow + kOldSlotShift; ++slot) {
            DefaultFepValueSlots[slot] = DefaultFepValueSlots[kOldSlotsKeptBelow - 1];
        }
        if (version < kValueSlotsKeptFrom) ResetDefaultFepValueSlots();
    }
    return true;
}

// The leading fields after the marker and version; false when the file ended or was damaged on the way.
bool ReadLeadingFields(const StatusReader& in, uint16_t version, uint16_t* blockVersion) {
    *blockVersion = kOldBlockVersion;
    if (version >= kBlockVersionFrom && !in.UInt16(blockVersion)) return false;
    SessionStatusCarried& carried = StatusCarried;
    if (!in.Int32(&carried.guiLayoutMode) || !in.Byte(&carried.ignoredByte)) return false;
    if (!in.Text(FepListPath, kFepPathCapacity)) return false;
    for (int index = 0; index < 3; ++index) {
        if (!in.Byte(&carried.carriedBytes[index])) return false;
    }
    if (version >= kCarriedByte4From && !in.Byte(&carried.carriedBytes[3])) return false;
    if (!in.Int32(&carried.ignoredWords[0]) || !in.Int32(&carried.ignoredWords[1])) return false;
    if (version >= kIgnoredTripleFrom) {
        uint8_t ignored = 0;
        if (!in.Byte(&ignored) || !in.Int32(&carried.ignoredPair[0]) || !in.Int32(&carried.ignoredPair[1])) {
            return false;
        }
    }
    if (version >= kValueSlotsFrom && !ReadValueSlots(in, version)) return false;
    if (version >= kVexmoorFlagFrom) {
        uint8_t shown = 0;
        if (!in.Byte(&shown)) return false;
        VexmoorPanelShown = shown != 0 ? 1 : 0;
    }
    return true;
}

// The file's defaults; the values of other subsystems start from what their owners hold, so a field the
// file does not reach leaves its owner's value alone.
void ResetStatusDefaults() {
    ResetSessionStatusCarried();
    ResetDefaultFepValueSlots();
    ResetSessionStatusValues();
    SessionStatusGatherValues(&StatusValues);
    ResetOutputFolders();
    VexmoorPanelShown = 0;
    ClearMetronomeLayers();
}

// The start-up steps of a status file, for those the reading did not reach: all of them when there is
// no usable file, the rest of them when a damaged or cut file stopped the reading on the way.
void FinishStartupSteps(bool full, bool listRead, const StatusLaterRead& later) {
    if (full && !listRead) FepListLoad(nullptr);
    if (!later.scriptsInstalled) SessionStatusInstallFepScripts(nullptr);
    if (full && !later.paletteBuilt) SessionStatusBuildSoundPalette();
    if (!later.paletteDone) SessionStatusAddDefaultPresets();
    SessionStatusApplyValues(&StatusValues, full);
    SessionStatusConnectInputDevices();
}

bool WriteFields(FILE* file) {
    const SessionStatusCarried& carried = StatusCarried;
    StatusWriter out{file};
    out.Int32(0);
    out.UInt16(kSessionStatusVersion);
    out.UInt16(kSessionStatusBlockVersion);
    out.Int32(carried.guiLayoutMode);
    out.Byte(carried.ignoredByte);
    out.Text(FepListPath);
    for (uint8_t byte : carried.carriedBytes) out.Byte(byte);
    out.Int32(carried.ignoredWords[0]);
    out.Int32(carried.ignoredWords[1]);
    out.Byte(0);
    out.Int32(carried.ignoredPair[0]);
    out.Int32(carried.ignoredPair[1]);
    out.UInt16(kFepValueSlotCount);
    for (const FepValueSlot& slot : DefaultFepValueSlots) {
        out.Byte(slot.enabled);
        out.Float32(slot.value);
    }
    out.Byte(VexmoorPanelShown);
    WriteLaterStatusFields(out);
    if (!out.written) return false;
    if (SeekFile(file, 0) != nullptr || WriteInt32(file, kSessionStatusCompleteMarker) != nullptr) return false;
    // The bytes must be on the disk before the rename puts them in the old file's place.
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

}  // namespace

void SessionStatusPath(char16_t* dest) { GetSharedFolderPath(dest, u"Quendal.status"); }

void StatusFileMissing(bool full) { FinishStartupSteps(full, false, StatusLaterRead{}); }

void LoadSessionStatus(bool full) {
    MutexGuard lock(&StatusFileMutex);
    ResetStatusDefaults();
    char16_t path[kFolderPathCapacity];
    SessionStatusPath(path);
    if (ResetStoredDataOnStart != 0 && FileExists(path) == 1) DeleteFileChecked(path);
    ScopedReadFile file(FileExists(path) == 1 ? OpenFile(path, kFileModeRead, false, 0) : nullptr);
    if (file.get() == nullptr) {
        StatusFileMissing(full);
        return;
    }
    const StatusReader in{file.get(), GetFileLength(file.get())};
    int32_t marker = 0;
    uint16_t version = 0;
    // A file shorter than its header, one whose writer stopped (marker 0), a damaged marker or a newer
    // version: the defaults stay.
    if (!in.Int32(&marker) || !in.UInt16(&version) || marker != kSessionStatusCompleteMarker ||
        version >= kSessionStatusFirstUnknownVersion) {
        StatusFileMissing(full);
        return;
    }
    uint16_t blockVersion = kOldBlockVersion;
    const bool leading = ReadLeadingFields(in, version, &blockVersion);
    if (full) FepListLoad(nullptr);
    StatusLaterRead later;
    if (leading) later = ReadLaterStatusFields(in, version, blockVersion, full);
    FinishStartupSteps(full, true, later);
}

FileErrorRecord* SaveSessionStatus() {
    // Before the owners are in (korvo's second start-up phase) there is nothing of theirs to write, and
    // a file written then would lose the blocks they keep: the file on disk stays as it is.
    if (!SessionStatusOwnersInstalled()) return nullptr;
    SessionStatusGatherValues(&StatusValues);
    char16_t target[kFolderPathCapacity];
    SessionStatusPath(target);
    char16_t temporary[kFolderPathCapacity + 4];
    WideCopy(temporary, kFolderPathCapacity + 4, target);
    WideAppend(temporary, kFolderPathCapacity + 4, u".tmp");
    if (FileExists(temporary) == 1) DeleteFileChecked(temporary);
    FILE* made = OpenFile(temporary, kFileModeWrite, false, 0);
    if (made == nullptr) return LastFileError();
    const bool complete = WriteFields(made);
    FileErrorRecord* closed = CloseFile(made);
    if (!complete || closed != nullptr) {
        // An incomplete temporary file must never replace the good status file.
        DeleteFileChecked(temporary);
        return complete ? closed : ReportFileError("ER_nobytesstored");
    }
    return RenameFile(temporary, target);
}
