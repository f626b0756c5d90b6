// The join check (see note_join_check.h). Main thread.
#include "document/notes/note_join_check.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_table.h"
#include "platform/message_box.h"

// Decides whether the notes of a set are stretched alike by walking its entries in order and
// comparing the time steps of neighbouring pairs, stopping at the first pair too far apart.
const char16_t kJoinStretchMessage[] =
    u"To join notes, they either need to be all unstretched, or all stretched by the same amount.";

namespace {

float Tolerance(const DLNote& note) {
    const float d = note.placementEnd - note.placementStart;
    const int32_t k = note.part.body != nullptr ? NoteDataFrameCount(note.part.body) : 0;
    if (k < 1) return 0.001f;
    // With d = 1 and k = 100 this gives 0.01 - 0.00495 = 0.00505, about half of one frame's share
    // of the placement.
    return d / static_cast<float>(k) - 0.5001f * d / static_cast<float>(k + 1);
}

}  // namespace

int32_t NoteJoinCheck(const NoteSet* set, bool showMessage) {
    const int32_t track = set != nullptr ? DLTargetTrack(set) : -1;
    DLTrack* record = track >= 0 ? DLTrackRecord(track) : nullptr;
    // A null set gives track -1 and so a null record, so set is not null below this line.
    if (record == nullptr) return -1;
    if (set->count < 2) return -101;
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i + 1 < set->count; ++i) {
        // An index at or past the note count would read outside the array, so a pair holding one
        // is skipped.
        if (set->indexes[i] >= list.count || set->indexes[i + 1] >= list.count) continue;
        const DLNote& a = list.notes[set->indexes[i]];
        const DLNote& b = list.notes[set->indexes[i + 1]];
        const float difference = std::fabs(DLNoteTimeStep(&a, track) - DLNoteTimeStep(&b, track));
        if (difference > std::max(Tolerance(a), Tolerance(b))) {
            if (showMessage) ShowMessage(0, kJoinStretchMessage, 0);
            return -103;
        }
    }
    return 0;
}
