// Reading the FepLink log (see feplink_log.h). Main thread.
#include "app/exports/feplink_log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/exports/hand_over_entry.h"
#include "platform/file_layer.h"
#include "platform/folders.h"
#include "platform/message_box.h"

namespace {

constexpr const char16_t* kCannotOpen =
    u"Could not open FepLink log file for DAW information.\n\nThe DAW will not open automatically when you have "
    u"finished editing.";
constexpr const char16_t* kNewerVersion =
    u"The FepLink log file version is newer than is supported.\n\nThe DAW will not open automatically when you "
    u"have finished editing.";
constexpr const char16_t* kBadIdentifier =
    u"The FepLink log file contains an invalid App Bundle Identifier.\n\nThe DAW will not open automatically when "
    u"you have finished editing.";
constexpr const char16_t* kBadName =
    u"The FepLink log file contains an invalid App Name.\n\nThe DAW will not open automatically when you have "
    u"finished editing.";

// Reads a little-endian value of bytes bytes; false at the end of the file.
bool ReadLittleEndian(FILE* file, uint32_t bytes, uint32_t* value) {
    // Four bytes is the widest value that fits raw and *value, so bytes must not exceed 4; the
    // callers here pass 2 or 4.
    uint8_t raw[4] = {};
    if (ReadBytes(file, raw, bytes) != 0) return false;
    *value = 0;
    // The first byte is the lowest: 2C 01 gives 0x2C | (0x01 << 8) = 300.
    for (uint32_t i = 0; i < bytes; ++i) *value |= static_cast<uint32_t>(raw[i]) << (8 * i);
    return true;
}

// Reads a byte count below limit and that many bytes of UTF-16LE text into destination (units
// capacity, terminated). False when the count is too large or the text is cut short.
bool ReadText(FILE* file, uint32_t limit, char16_t* destination, uint32_t units) {
    uint32_t bytes = 0;
    // The count is checked before it sizes the vector, so a damaged one cannot ask for a huge
    // buffer. The limit itself is refused: with 160, a count of 158 passes and 160 fails.
    if (!ReadLittleEndian(file, 4, &bytes) || bytes >= limit) return false;
    std::vector<uint8_t> raw(bytes);
    if (bytes > 0 && ReadBytes(file, raw.data(), bytes) != 0) return false;
    // An odd last byte is dropped, so 7 bytes give 3 units, and one unit is kept for the
    // terminator. Text beyond the capacity is cut without an error, but its bytes have been read,
    // so the next field still starts in the right place.
    const uint32_t count = std::min(bytes / 2, units - 1);
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    destination[count] = u'\0';
    return true;
}

}  // namespace

int32_t FeplinkLogRead(int32_t fep) {
    HandOverEntry entry{};
    if (!HandOverEntryOf(fep, &entry)) return 0;
    // The pointers lead into the FepList entry itself, so the stored texts are cleared even if the
    // log then fails to open.
    entry.dawName[0] = u'\0';
    entry.dawBundleId[0] = u'\0';
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, u"ARATemp/feplink.log");
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    if (file == nullptr) {
        ShowMessage(0, kCannotOpen, 0);
        return 0;
    }
    uint32_t version = 0;
    const char16_t* problem = nullptr;
    // Each read moves the file on, so the tests must keep the order of the fields; the first
    // failure skips the rest. A file too short to hold a version also gets the version message.
    if (!ReadLittleEndian(file, 2, &version) || version >= 2) {
        problem = kNewerVersion;
    } else if (!ReadText(file, kFeplinkIdentifierBytes, entry.dawBundleId, entry.dawBundleIdUnits)) {
        problem = kBadIdentifier;
    } else if (!ReadText(file, kFeplinkNameBytes, entry.dawName, entry.dawNameUnits)) {
        problem = kBadName;
    }
    // Success and failure both pass here, so the file is closed before a message is shown.
    CloseFile(file);
    if (problem != nullptr) {
        ShowMessage(0, problem, 0);
        return 0;
    }
    return 1;
}
