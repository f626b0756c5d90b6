// Track bodies of project files (see project_track_body.h).
// The file belongs to the calling thread; the caller holds the edit lock for the track.
#include "storage/project_track_body.h"

#include <cstring>

#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "storage/project_note_record.h"
#include "storage/project_track_fields.h"
#include "platform/record_fields.h"

namespace {

// Moves one track body between the file and the track table: note lists first, then the track-wide
// fields, then the later sections. The list count is read by a separate call that must come before
// ReadProjectTrackBody, while the writer puts it out itself. A refused part ends the read at once,
// whereas the writer carries its failures in one flag to the end.
constexpr int32_t kVersionListCount = 42;
// Progress is reported once per this many notes.
constexpr uint32_t kProgressStep = 16;

int32_t ReadNoteList(FILE* file, uint32_t track, uint32_t list, uint32_t listCount, const ProjectBodyReadMode& mode) {
    const int32_t stored = ReadInt32(file);
    if (stored < 0 || static_cast<uint32_t>(stored) > kMaxNotesPerList) return 0;
    const uint32_t n = static_cast<uint32_t>(stored);
    // A count the rest of the file cannot hold is damage: refused before the list is made (five million
    // notes would ask for gigabytes).
    if (!StoredCountFits(file, n, kLeastNoteRecordBytes)) return 0;
    DLNoteList& notes = DLTracks[track].noteLists[list];
    // Only list 0 is appended to when merging; a second list is filled from index 0. If list 0
    // holds 100 notes and the file brings 20, the list is resized to 120 and the new notes take
    // 100 to 119.
    const uint32_t base = mode.merge && list == 0 ? notes.count : 0;
    if (base + n > kMaxNotesPerList || DLSetNumNotes(track, list, base + n) == 0) return 0;
    for (uint32_t j = 0; j < n; ++j) {
        if (mode.progress != nullptr && j % kProgressStep == 0) {
            mode.progress(list, listCount, j, n, mode.progressContext);
        }
        DLNote* note = &notes.notes[base + j];
        // The record is zeroed before the read, so nothing left in that memory shows through in
        // fields the reader does not set.
        std::memset(note, 0, sizeof *note);
        if (ReadProjectNote(file, note, mode.version, mode.restore ? 1 : 0, mode.flagsWord,
                            static_cast<int32_t>(track), mode.keepIds ? 1 : 0) == 0) {
            // The list was already sized for all n notes, so the count is cut back to the complete
            // ones. A refusal at j = 7 with base 100 leaves 107, which excludes the refused note.
            notes.count = base + j;
            return 0;
        }
    }
    if (mode.version >= kVersionListCount) notes.listWord = static_cast<uint32_t>(ReadInt32(file));
    return 1;
}

}  // namespace

int32_t WriteProjectTrackBody(FILE* file, uint32_t track, bool snapshot, int32_t flagsWord,
                              ProjectNoteProgress progress, void* progressContext) {
    const DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr) return 0;
    FieldWriter out{file};
    const uint32_t listCount = record->listCount == 2 ? 2 : 1;
    out.U8(listCount);
    for (uint32_t l = 0; l < listCount; ++l) {
        const DLNoteList& list = record->noteLists[l];
        // A list without an array is stored as 0 notes, whatever its count says.
        const uint32_t count = list.notes != nullptr ? list.count : 0;
        out.I32(static_cast<int32_t>(count));
        for (uint32_t j = 0; j < count && !out.failed; ++j) {
            if (progress != nullptr && j % kProgressStep == 0) progress(l, listCount, j, count, progressContext);
            if (WriteProjectNote(file, &list.notes[j], snapshot ? 1 : 0, flagsWord) == 0) out.failed = true;
        }
        // Written even for an empty list, because a reader of version 42 or later expects the word
        // after the notes of each list.
        out.U32(list.listWord);
    }
    if (WriteProjectTrackFields(file, record) == 0) out.failed = true;
    if (WriteProjectTrackExtras(file, record) == 0) out.failed = true;
    return out.Result();
}

uint32_t ReadProjectListCount(FILE* file, int32_t version) {
    // Nothing is consumed for these versions, as the next bytes already belong to the first note
    // list.
    if (version < kVersionListCount) return 1;
    const uint32_t count = ReadFieldByte(file);
    if (count == 0) return 1;
    return count > 2 ? 2 : count;
}

int32_t ReadProjectTrackBody(FILE* file, uint32_t track, uint32_t listCount, const ProjectBodyReadMode& mode) {
    if (DLTrackRecord(static_cast<int32_t>(track)) == nullptr) return 0;
    // Taken before the lists are read, since ReadNoteList raises this count. The later sections
    // need it to tell the track's own notes from those the file brought.
    const uint32_t base = mode.merge ? DLTracks[track].noteLists[0].count : 0;
    for (uint32_t l = 0; l < listCount; ++l) {
        if (ReadNoteList(file, track, l, listCount, mode) == 0) return 0;
    }
    const ProjectFieldsReadMode fields{mode.version, mode.flagsWord, mode.fullForm, mode.restore};
    if (ReadProjectTrackFields(file, track, fields) == 0) return 0;
    const ProjectExtrasReadMode extras{mode.version, mode.restore, mode.merge, base, mode.placeLayer,
                                       mode.placerContext};
    return ReadProjectTrackExtras(file, track, extras);
}
