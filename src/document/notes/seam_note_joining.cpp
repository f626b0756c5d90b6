// Joining notes at analysis seams (see seam_note_joining.h). Note bodies made by the analysis number
// their frames from 0, so a note's track frames come from its start time and its body's length.
#include "document/notes/seam_note_joining.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/analysis/frame_ranges.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_record.h"
#include "document/notes/note_sorting.h"
#include "document/tracks/track_table.h"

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

// A note that meets the seam: its body, frames and edge pitches.
struct SeamNote {
    DLNoteData* body;
    int32_t first;
    int32_t end;
    double firstPitch;
    double lastPitch;
    uint32_t volume;  // the note's representative level
    bool alive;       // not yet taken over by another note
};

bool SeamOrder(const SeamNote& a, const SeamNote& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.end != b.end) return a.end > b.end;
    const bool pa = NoteDataIsPercussion(a.body);
    const bool pb = NoteDataIsPercussion(b.body);
    if (pa != pb) return pb;
    if (a.firstPitch != b.firstPitch) return a.firstPitch < b.firstPitch;
    if (a.lastPitch != b.lastPitch) return a.lastPitch < b.lastPitch;
    return a.volume > b.volume;
}

uint32_t IndexOf(const DLNoteList& list, const DLNoteData* body) {
    uint32_t i = 0;
    while (i < list.count && list.notes[i].part.body != body) ++i;
    return i;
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
    DLNoteList& list = DLTracks[track].noteLists[0];
    // The notes that meet the seam, taken in an order of their own (by start, the longer first, then by
    // kind, pitch and level) rather than in list order: the sections store their notes in whatever order their
    // workers finish, and notes starting on the seam frame itself tie on their start.
    std::vector<SeamNote> near;
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (!Joinable(note.part.body)) continue;
        SeamNote entry{note.part.body, 0, 0, 0.0, 0.0, note.part.volume, true};
        NoteFrames(track, note, &entry.first, &entry.end);
        // The section before the seam stores the seam frame itself, so its notes end one past it.
        const bool ends = std::abs(entry.end - (frame + 1)) <= 1;
        const bool starts = std::abs(entry.first - frame) <= 1;
        if (!ends && !starts) continue;
        entry.firstPitch = EdgePitch(entry.body, false);
        entry.lastPitch = EdgePitch(entry.body, true);
        near.push_back(entry);
    }
    std::sort(near.begin(), near.end(), SeamOrder);
    uint32_t joins = 0;
    for (SeamNote& earlier : near) {
        // A note that grew by a join no longer ends on the seam.
        if (!earlier.alive || std::abs(earlier.end - (frame + 1)) > 1) continue;
        for (SeamNote& later : near) {
            if (&later == &earlier || !later.alive) continue;
            if (std::abs(later.first - frame) > 1 || later.first < earlier.first) continue;
            if (NoteDataIsPercussion(earlier.body) != NoteDataIsPercussion(later.body)) continue;
            if (!(std::fabs(earlier.lastPitch - later.firstPitch) <= kSeamPitchSemitones)) continue;
            JoinPair(track, IndexOf(list, earlier.body), IndexOf(list, later.body));
            later.alive = false;
            earlier.end = -1;
            ++joins;
            break;
        }
    }
    if (counter != nullptr) *counter += joins;
    return joins;
}
