// Temporary files of a track (see track_temp_files.h).
#include "document/tracks/track_temp_files.h"

#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/wide_format.h"

namespace {

// The files a track owns, in the order they are renamed: "fw" 0, 1, 2, then "ssk".
struct TempFileKind {
    const char16_t* extension;
    uint32_t number;
};
constexpr TempFileKind kTrackTempFiles[] = {{u"fw", 0}, {u"fw", 1}, {u"fw", 2}, {u"ssk", 0}};

// The full path of one temporary file of a track in the shared folder.
void TempFilePath(char16_t* path, uint32_t track, const TempFileKind& kind) {
    const TrackTempFileName name = DLTrackTempFileName(track, kind.extension, kind.number);
    GetSharedFolderPath(path, name.text);
}

}  // namespace

TrackTempFileName DLTrackTempFileName(uint32_t track, const char16_t* extension, uint32_t n) {
    TrackTempFileName name{};
    const uint32_t index = track < 65535 ? track : 65535;
    const char16_t* suffix = extension != nullptr ? extension : u"";
    if (n != 0) {
        fb_swprintf(name.text, kTrackTempFileNameUnits, u"%04x.%s%d", index, suffix, static_cast<int>(n));
    } else {
        fb_swprintf(name.text, kTrackTempFileNameUnits, u"%04x.%s", index, suffix);
    }
    return name;
}

void DLDeleteTrackTempFiles(uint32_t track) {
    for (const TempFileKind& kind : kTrackTempFiles) {
        char16_t path[kFolderPathCapacity];
        TempFilePath(path, track, kind);
        if (FileExists(path)) DeleteFileChecked(path);
    }
}

bool DLRenameTrackTempFiles(uint32_t from, uint32_t to) {
    bool renamed = false;
    for (const TempFileKind& kind : kTrackTempFiles) {
        char16_t fromPath[kFolderPathCapacity];
        char16_t toPath[kFolderPathCapacity];
        TempFilePath(fromPath, from, kind);
        TempFilePath(toPath, to, kind);
        renamed = RenameFile(fromPath, toPath) == nullptr;
    }
    return renamed;
}
