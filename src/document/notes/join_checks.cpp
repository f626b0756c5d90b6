// The join command's checks (see join_checks.h).
#include "document/notes/join_checks.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_table.h"
#include "platform/message_box.h"

namespace {

// The tolerance of a note that has no frames to measure.
constexpr float kBodylessTolerance = 0.001f;

}  // namespace

float NoteStepTolerance(const DLNote* note) {
    const DLNoteData* body = note != nullptr ? note->part.body : nullptr;
    if (body == nullptr || body->endFrame - body->firstFrame < 1) return kBodylessTolerance;
    const float length = note->placementEnd - note->placementStart;
    const float frames = static_cast<float>(body->endFrame - body->firstFrame);
    return length / frames - 0.5001f * length / (frames + 1.0f);
}

// Compares neighbours in the set, not each note with the first, so small differences can add up
// along the set without being reported.
int32_t JoinCheckTimeSteps(const NoteSet* set, bool showMessage) {
    if (set == nullptr) set = NoteSelectionSet;
    const int32_t track = set != nullptr ? DLTargetTrack(set) : -1;
    const DLTrack* record = DLTrackRecord(track);
    // Must precede the count check: a missing set leaves the track at -1 and returns here, before
    // set is dereferenced.
    if (track < 0 || record == nullptr) return kJoinCheckNoTrack;
    if (set->count < 2) return kJoinCheckTooFewNotes;
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t k = 0; k + 1 < set->count; ++k) {
        // An index past the end of the list skips both pairs it belongs to instead of failing the
        // check.
        if (set->indexes[k] >= list.count || set->indexes[k + 1] >= list.count) continue;
        const DLNote* a = &list.notes[set->indexes[k]];
        const DLNote* b = &list.notes[set->indexes[k + 1]];
        const float difference = std::fabs(DLNoteTimeStep(b, track) - DLNoteTimeStep(a, track));
        // The more tolerant note of the pair decides: with tolerances of 0.005 and 0.002, steps
        // 0.003 apart still pass.
        if (difference > std::max(NoteStepTolerance(a), NoteStepTolerance(b))) {
            if (showMessage) {
                ShowMessage(0, u"To join notes, they either need to be all unstretched, or all stretched by the same "
                               u"amount.", 0);
            }
            // Stops at the first differing pair, so at most one message is shown.
            return kJoinCheckStepsDiffer;
        }
    }
    return kJoinCheckOk;
}

bool NoteIsJoinCandidate(const DLNote* note, bool percussionMode, uint16_t layerId, bool flagWanted,
                         bool includeGrouped, float pitch) {
    if (note == nullptr) return false;
    if (note->groupId != 0 && !includeGrouped) return false;
    const DLNoteData* body = note->part.body;
    if (body == nullptr) return false;
    // A layerId of 0 accepts any body; otherwise only the first layer block is compared.
    if (layerId != 0 && body->layerBlock[0].layerId != layerId) return false;
    // The flag must equal the wanted state, so a body without it is refused when flagWanted is
    // true.
    if (((body->flags & kNoteDataNoJoin) != 0) != flagWanted) return false;
    // The pitch must equal the first curve value exactly, with no tolerance; in the other mode the
    // pitch argument is ignored.
    if (percussionMode) return NoteDataIsPercussion(body) && body->pitch != nullptr && body->pitch[0] == pitch;
    return !NoteDataIsPercussion(body);
}
