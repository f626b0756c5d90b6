// Reading and saving the status file (see session_status.h). Every read checks the bytes left in the
// file first, so a truncated or damaged file stops the reading instead of inventing values. Main thread.
#include "storage/session_status.h"

#include <unistd.h>

#include <cstdio>

#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/file_string_io.h"
#include "platform/folders.h"
#include "platform/stored_data_reset.h"
#include "platform/wide_string.h"
#include "storage/fep_file_commands.h"
#include "storage/fep_list.h"
#include "storage/status_file.h"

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
// Units of a text field, the terminator included.
constexpr uint32_t kTextCapacity = 1024;

class OwnedFile {
public:
    explicit OwnedFile(FILE* file) : file_(file) {}
    ~OwnedFile() {
        if (file_ != nullptr) CloseFile(file_);
    }
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    FILE* get() const { return file_; }

private:
    FILE* file_;
};

// The reading position and the file's length: Has (n) tells whether n more bytes are there.
struct StatusReader {
    FILE* file;
    int64_t length;
    bool Has(int64_t bytes) const {
        const int64_t at = TellFile(file);
        return at >= 0 && bytes <= length - at;
    }
    bool Byte(uint8_t* out) const {
        if (!Has(1)) return false;
        return ReadBytes(file, out, 1) == 0;
    }
    bool Int32(int32_t* out) const {
        if (!Has(4)) return false;
        *out = ReadInt32(file);
        return true;
    }
    bool UInt16(uint16_t* out) const {
        if (!Has(2)) return false;
        *out = ReadUInt16(file);
        return true;
    }
    bool Float32(float* out) const {
        if (!Has(4)) return false;
        *out = ReadFloat32(file);
        return true;
    }
    // A text line (units up to CR LF), kept only when its CR LF ended inside the file.
    bool Text(char16_t* out, size_t capacity) const {
        if (!Has(4)) return false;
        char16_t line[kTextCapacity];
        ReadWideLine(file, line, kTextCapacity);
        const int64_t end = TellFile(file);
        if (end < 4 || end > length || SeekFile(file, end - 4) != nullptr) return false;
        const uint16_t cr = ReadUInt16(file);
        const uint16_t lf = ReadUInt16(file);
        if (cr != 13 || lf != 10) return false;
        WideCopy(out, capacity, line);
        return true;
    }
};

// Reads the value slots of field 14 into DefaultFepValueSlots, mapping files older than the renumbering;
// slots past the table are read and dropped.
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

// The leading fields after the marker; false when the file ended or was damaged on the way.
bool ReadLeadingFields(const StatusReader& in, uint16_t version) {
    uint16_t blockVersion = 0;
    if (version >= kBlockVersionFrom && !in.UInt16(&blockVersion)) return false;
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

void ResetSessionStatusValues() {
    ResetSessionStatusCarried();
    ResetDefaultFepValueSlots();
    VexmoorPanelShown = 0;
}

bool WriteFields(FILE* file) {
    const SessionStatusCarried& carried = StatusCarried;
    bool written = WriteInt32(file, 0) == nullptr;
    written &= WriteUInt16(file, kSessionStatusVersion) == nullptr;
    written &= WriteUInt16(file, kSessionStatusBlockVersion) == nullptr;
    written &= WriteInt32(file, carried.guiLayoutMode) == nullptr;
    written &= WriteBytes(file, &carried.ignoredByte, 1) == nullptr;
    written &= WriteWideLine(file, FepListPath) == nullptr;
    written &= WriteBytes(file, carried.carriedBytes, 4) == nullptr;
    written &= WriteInt32(file, carried.ignoredWords[0]) == nullptr;
    written &= WriteInt32(file, carried.ignoredWords[1]) == nullptr;
    const uint8_t zero = 0;
    written &= WriteBytes(file, &zero, 1) == nullptr;
    written &= WriteInt32(file, carried.ignoredPair[0]) == nullptr;
    written &= WriteInt32(file, carried.ignoredPair[1]) == nullptr;
    written &= WriteUInt16(file, kFepValueSlotCount) == nullptr;
    for (int slot = 0; written && slot < kFepValueSlotCount; ++slot) {
        written &= WriteBytes(file, &DefaultFepValueSlots[slot].enabled, 1) == nullptr;
        written &= WriteFloat32(file, DefaultFepValueSlots[slot].value) == nullptr;
    }
    written &= WriteBytes(file, &VexmoorPanelShown, 1) == nullptr;
    if (!written) return false;
    if (SeekFile(file, 0) != nullptr || WriteInt32(file, kSessionStatusCompleteMarker) != nullptr) return false;
    // The bytes must be on the disk before the rename puts them in the old file's place.
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

}  // namespace

void SessionStatusPath(char16_t* dest) { GetSharedFolderPath(dest, u"Quendal.status"); }

void LoadSessionStatus() {
    ResetSessionStatusValues();
    char16_t path[kFolderPathCapacity];
    SessionStatusPath(path);
    if (ResetStoredDataOnStart != 0 && FileExists(path) == 1) DeleteFileChecked(path);
    if (FileExists(path) != 1) return;
    OwnedFile file(OpenFile(path, kFileModeRead, false, 0));
    if (file.get() == nullptr) return;
    const StatusReader in{file.get(), GetFileLength(file.get())};
    int32_t marker = 0;
    uint16_t version = 0;
    // A file shorter than its header, one whose writer stopped (marker 0), a damaged marker or a newer
    // version: the defaults stay.
    if (!in.Int32(&marker) || !in.UInt16(&version)) return;
    if (marker != kSessionStatusCompleteMarker || version >= kSessionStatusFirstUnknownVersion) return;
    if (!ReadLeadingFields(in, version)) return;
}

FileErrorRecord* SaveSessionStatus() {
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
