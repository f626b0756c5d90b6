// Reading a saved project back for the roads (see road_saved_project.h): ReadProjectLayout appends the
// file's tracks to the track table; what the roads check is copied out and the table emptied.
#include "roads/road_saved_project.h"

#include <algorithm>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/app_folder_tree.h"
#include "platform/file_layer.h"
#include "platform/system_string.h"
#include "storage/project_file_reader.h"

namespace fs = std::filesystem;

// The result keeps its defaults, with isRead false, when the file does not open, the read does not
// finish or no track is placed. The track table is global, so it is emptied first and firstTrack
// can only mean a track of this file.
SavedProject ReadSavedProject(const fs::path& path) {
    SavedProject saved;
    CreateAppFolders(0);
    DLRemoveAllTracks(1, 0);
    const std::u16string wide = Utf8ToWide(path.string());
    FILE* file = OpenFile(wide.c_str(), kFileModeRead, false, 64);
    if (file == nullptr) return saved;
    const ProjectReadResult read = ReadProjectLayout(file, ProjectReadRequest{false, false, true, false, nullptr, nullptr});
    CloseFile(file);
    if (read.status == kProjectReadDone && read.tracksPlaced > 0 && read.firstTrack >= 0) {
        saved.isRead = true;
        saved.trackCount = read.trackCount;
        // track and list refer into the table itself, so all copying has to be finished before the
        // tracks are removed below.
        const DLTrack& track = DLTracks[read.firstTrack];
        const DLNoteList& list = track.noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            const DLNote& note = list.notes[i];
            // A note may have no body. It then counts as layer 0xFFFF and as no percussion, and
            // the null test has to come before either read.
            const DLNoteData* body = note.part.body;
            saved.notes.push_back({note.start, note.end, note.part.pitch,
                                   body != nullptr ? body->layerBlock[0].layerId : static_cast<uint16_t>(0xFFFF),
                                   body != nullptr && NoteDataIsPercussion(body)});
        }
        if (track.tables != nullptr) {
            for (uint32_t k = 0; k < track.layerCount; ++k) {
                saved.layerIds.push_back(track.tables->layers[k].id);
                saved.layerNames.push_back(WideToUtf8(track.tables->layers[k].name));
            }
            for (uint32_t k = 0; k < track.barCount; ++k) saved.barLineSeconds.push_back(track.tables->barLineTimes[k]);
        }
    }
    DLRemoveAllTracks(1, 0);
    DLCurrentTrack = -1;
    return saved;
}

std::vector<fs::path> SavedProjectsBelow(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    // The error_code overloads keep an unreadable or absent folder from throwing. The walk ends at
    // the first error and what was found until then is still returned.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".fep") found.push_back(it->path());
    }
    // A file whose time cannot be read gets the smallest possible time and so sorts as the oldest.
    // Files with equal times come in no particular order.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        std::error_code ignored;
        return fs::last_write_time(a, ignored) < fs::last_write_time(b, ignored);
    });
    return found;
}
