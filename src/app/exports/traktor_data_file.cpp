// Reading the Traktor data file (see traktor_data_file.h). Main thread.
#include "app/exports/traktor_data_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/exports/hand_over_entry.h"
#include "media/traktor_progress.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/file_string_io.h"
#include "platform/message_box.h"
#include "platform/system_string.h"

namespace {

// Turns the tagged lines of a small side file into the workstation name and id of a Fep's entry.
// The file is used once: it is read, closed and deleted, and only then is progress 0 written for
// the source.
constexpr uint32_t kTraktorLineBytes = 4096;
constexpr uint32_t kTraktorNameCharacters = 63;
constexpr uint32_t kTraktorIdentifierCharacters = 159;

// Copies the line's text after its two-character field tag, at most limit characters and within the
// destination's units.
void CopyField(const char* line, char16_t* destination, uint32_t units, uint32_t limit) {
    // Skips the tag and colon: "N:Abc" gives "Abc". The limit counts UTF-16 units after
    // conversion, not bytes of the line.
    const std::u16string text = Utf8ToWide(line + 2);
    // One unit is kept for the terminator, so units must be at least 1.
    const size_t count = std::min<size_t>({text.size(), static_cast<size_t>(limit), static_cast<size_t>(units - 1)});
    text.copy(destination, count);
    destination[count] = u'\0';
}

}  // namespace

int32_t TraktorDataRead(int32_t fep) {
    HandOverEntry entry{};
    if (!HandOverEntryOf(fep, &entry)) return 0;
    const std::u16string path = std::u16string(entry.sourcePath) + u".traktor";
    if (FileExists(path.c_str()) == 0) return 0;
    // Cleared only once the data file is known to exist, so a field without a line ends up empty,
    // not stale.
    entry.dawName[0] = u'\0';
    entry.dawBundleId[0] = u'\0';
    FILE* file = OpenFile(path.c_str(), kFileModeRead, false, 0);
    if (file == nullptr) {
        ShowMessage(0,
                    u"Could not open Traktor data file.\n\nTraktor will not open automatically when you have finished "
                    u"editing.",
                    0);
        return 0;
    }
    char line[kTraktorLineBytes];
    while (!std::feof(file) && std::ferror(file) == 0) {
        // End of file shows only after a read meets it; emptying the buffer keeps a last,
        // fruitless read from parsing the previous line again.
        line[0] = '\0';
        ReadLineA(file, line, kTraktorLineBytes);
        if (std::strlen(line) < 3 || line[1] != ':') continue;
        // A repeated tag overwrites the earlier value.
        if (line[0] == 'N') CopyField(line, entry.dawName, entry.dawNameUnits, kTraktorNameCharacters);
        if (line[0] == 'I') CopyField(line, entry.dawBundleId, entry.dawBundleIdUnits, kTraktorIdentifierCharacters);
    }
    CloseFile(file);
    DeleteFileChecked(path.c_str());
    TraktorWriteProgress(entry.sourcePath, 0);
    return 1;
}
