// Joining notes at analysis seams (see seam_note_joining.h). Note bodies made by the analysis number
// their frames from 0, so a note's track frames come from its start time and its body's length.
#include "document/seam_note_joining.h"

#include <cmath>
#include <cstdlib>

#include "document/edit_lock.h"
#include "document/frame_ranges.h"
#include "document/note_access.h"
#include "document/note_body_measurements.h"
#include "document/note_data.h"
#include "document/note_deletion.h"
#include "document/note_record.h"
#include "document/note_sorting.h"
#include "document/track_table.h"

namespace {

// The largest distance, in semitones, between the pitches on either side of a seam of one sound.
constexpr double kSeamPitchSemitones = 1.0;

// A note's first track frame and its end frame (exclusive), from its start and its body's length.
void NoteFrames(int32_t track, const DLNote& note, int32_t* first, int32_t* end) {
    *first = DLTimeToFrame(track, note.start);
    *end = *first + NoteDataFrameCount(note.part.body);
}

bool Joinable(const DLNoteData* body) {
    return body != nullptr && NoteDataFrameCount(body) > 0 && NoteDataPitchFrameCount(body) > 0 &&
           (body->flags & kNoteDataNoJoin) == 0;
}

double EdgePitch(const DLNoteData* body, bool last) {
    const int32_t frame = last ? NoteDataPitchFrameCount(body) - 1 : 0;
    return DLFrequencyToPitch(body->pitch[frame], 440.0);
}

// Makes note `later` part of note `earlier`. The later note is deleted even when the earlier body could
// not grow (NoteDataJoin has then emptied both), so no note is left pointing at a destroyed body.
void JoinPair(int32_t track, uint32_t earlier, uint32_t later) {
    DLNoteList& list = DLTracks[track].noteLists[0];
    DLNote& first = list.notes[earlier];
    DLNote& second = list.notes[later];
    DLNoteData* target = first.part.body;
    DLNoteData* body = second.part.body;
    int32_t firstStart = 0;
    int32_t firstEnd = 0;
    int32_t secondStart = 0;
    int32_t secondEnd = 0;
    NoteFrames(track, first, &firstStart, &firstEnd);
    NoteFrames(track, second, &secondStart, &secondEnd);
    // The second body onto the first body's numbering.
    const int32_t count = NoteDataFrameCount(body);
    body->firstFrame = secondStart - firstStart + target->firstFrame;
    body->endFrame = body->firstFrame + count;
    NoteDataJoin(target, body);
    const double step = DLTracks[track].timeStep;
    const float end = static_cast<float>(first.start + NoteDataFrameCount(target) * step);
    const float sourceShift = first.sourceEnd - first.end;
    first.end = end;
    first.placementEnd = end;
    first.sortedEnd = end;
    first.sourceEnd = end + sourceShift;
    for (uint32_t k = 0; k < target->effectCount; ++k) target->effects[k].end = end;
    NoteRefreshPartSummary(&first, 0, track);
    // The joined body's contents are gone; its record and note go with the note's deletion.
    DLDeleteNote(later, track, 0x7FFFFFFF, 0, true);
}

}  // namespace

void DLTrackSortNoteList(DLNote* notes, uint32_t count, int32_t track) {
    if (notes == nullptr || count < 2) return;
    EditLockGuard edit;
    DLSortNoteArray(notes, count, DLResolveTrack(track));
}

uint32_t DLJoinNotesAtFrame(int32_t frame, uint32_t* counter, uint32_t keepOrder, uint32_t unused) {
    (void)keepOrder;
    (void)unused;
    const int32_t track = DLResolveTrack(-1);
    if (track < 0 || !(DLTracks[track].timeStep > 0.0)) return 0;
    EditLockGuard edit;
    uint32_t joins = 0;
    DLNoteList& list = DLTracks[track].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNoteData* body = list.notes[i].part.body;
        if (!Joinable(body)) continue;
        int32_t first = 0;
        int32_t end = 0;
        NoteFrames(track, list.notes[i], &first, &end);
        // The section before the seam stores the seam frame itself, so its notes end one past it.
        if (std::abs(end - (frame + 1)) > 1) continue;
        for (uint32_t j = i + 1; j < list.count; ++j) {
            const DLNoteData* next = list.notes[j].part.body;
            int32_t nextFirst = 0;
            int32_t nextEnd = 0;
            if (next == nullptr) continue;
            NoteFrames(track, list.notes[j], &nextFirst, &nextEnd);
            if (nextFirst > frame + 1) break;  // sorted by start: no later note can meet the seam
            if (std::abs(nextFirst - frame) > 1 || nextFirst < first || !Joinable(next)) continue;
            if (NoteDataIsPercussion(body) != NoteDataIsPercussion(next)) continue;
            if (!(std::fabs(EdgePitch(body, true) - EdgePitch(next, false)) <= kSeamPitchSemitones)) continue;
            JoinPair(track, i, j);
            ++joins;
            break;
        }
    }
    if (counter != nullptr) *counter += joins;
    return joins;
}
