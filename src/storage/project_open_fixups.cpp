// After-open fix-ups (see project_open_fixups.h). Main thread, under the caller's edit lock.
#include "storage/project_open_fixups.h"

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

namespace {

// Body flag of the notes whose stored volume and placement end older layouts computed otherwise.
constexpr int16_t kBodyOldSummaryValues = 0x80;

}  // namespace

void OpenFixOldNoteValues(uint32_t track, uint32_t from, int32_t version) {
    // This tests the higher of the two limits, so the volume check in the loop relies on 117
    // staying below 119: a version 118 file skips the volume but still gets its placement end.
    if (version > kLastVersionOldPlacementEnds) return;
    DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    // In a merge, from is the track's note count before the read, so notes it already held keep
    // their values.
    for (uint32_t j = from; list.notes != nullptr && j < list.count; ++j) {
        DLNote& note = list.notes[j];
        const DLNoteData* body = note.part.body;
        if (body == nullptr || (body->flags & kBodyOldSummaryValues) == 0) continue;
        if (version <= kLastVersionOldVolumes) {
            note.part.volume = static_cast<uint32_t>(NoteVolumeAtFrame(&note, -1, -1, nullptr));
        }
        // With start 2.0, a time step of 0.01 and 150 frames, the end becomes 3.5.
        note.placementEnd = note.placementStart + body->timeStep * static_cast<float>(NoteDataFrameCount(body));
    }
}

void OpenShareFirstAudioTrack(const int32_t* tracks, uint32_t count, int32_t version) {
    // The zero count check also protects the read of tracks[0] below.
    if (version < kVersionSharedAudioTrack || count == 0) return;
    for (uint32_t i = 0; i < count; ++i) {
        DLTrackRecomputeExtent(tracks[i]);
        DLTrack* record = DLTrackRecord(tracks[i]);
        // Tracks 4, 5 and 6 all get 4, replacing whatever FinishBodies left there.
        if (record != nullptr) record->audioTrack = static_cast<uint16_t>(tracks[0]);
    }
}
