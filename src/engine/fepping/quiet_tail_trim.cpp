// Quiet-tail trimming of notes (see quiet_tail_trim.h). Edit lock, then the note image cache mutex.
#include "engine/fepping/quiet_tail_trim.h"

#include <algorithm>
#include <cassert>

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/analysis/frame_ranges.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/analysis_support.h"

namespace {

// Seconds measured after the onset, and skipped before it.
constexpr double kOnsetWindowSeconds = 0.05;
// How far below the onset peak a tail frame may lie and still be kept.
constexpr float kTailDropDecibels = 5.0f;

// Sums one frame over every layer, so the onset peak and the tail frames are compared by the same
// measure.
float EnergyAt(const DLNoteData* body, int32_t frame) {
    return NoteDataHarmonicEnergy(body, frame, kEveryLayer, 0, 0, nullptr);
}

}  // namespace

void DLNoteTrimQuietTail(DLNote* note) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (note == nullptr || note->part.body == nullptr) return;
    DLNoteData* body = note->part.body;
    const int32_t frames = NoteDataFrameCount(body);
    const double step = DLNoteTimeStep(note, -1);
    // Written as a negated comparison so that a NaN step is refused too, before the division by
    // it.
    if (frames <= 0 || !(step > 0.0)) return;
    // At a step of 1/64 s this gives 0.05 x 64 + 0.5 = 3.7, cut to 3 frames.
    const int32_t w = std::max(1, static_cast<int32_t>(kOnsetWindowSeconds / step + 0.5));
    // Skipping at most half the frames leaves at least one to measure: 3 frames with w = 3 give
    // skip 1 and window 2.
    const int32_t skip = std::min(frames / 2, w);
    const int32_t window = std::min(frames - skip, w);

    const int32_t first = body->firstFrame;
    const int32_t windowEnd = std::min(body->endFrame, first + skip + window);
    float peak = 0.0f;
    for (int32_t frame = first + skip; frame < windowEnd; ++frame) peak = std::max(peak, EnergyAt(body, frame));
    const float floorDecibels = AmplitudeToDecibels(peak) - kTailDropDecibels;

    const float firstPitch = body->pitch != nullptr ? body->pitch[0] : 0.0f;
    const int32_t minimum =
        std::max(static_cast<int32_t>(DLMinTrackFrames(1, -1, firstPitch)), skip + window);
    // Walks back from the end and stops at the first frame loud enough, so quiet frames before
    // that one stay.
    int32_t end = body->endFrame;
    while (end > first + minimum && AmplitudeToDecibels(EnergyAt(body, end - 1)) < floorDecibels) --end;
    // With nothing dropped, the note's end times keep their values instead of being recomputed.
    if (end == body->endFrame) return;

    NoteDataDeleteFrames(body, end, body->endFrame - end);
    // Frames count from the note's start, not from firstFrame: start 2.0 s, end 32 and step 1/64 s
    // give 2.5 s.
    const float newEnd = static_cast<float>(note->start + end * step);
    note->end = newEnd;
    note->placementEnd = newEnd;
    note->sortedEnd = newEnd;
    note->sourceEnd = newEnd;
}

void DLRetrimAllNotes() {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    {
        EditLockGuard edit;
        NoteImageCacheLock images;
        DLNoteList& list = record->noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            // Percussion is excluded only here; DLNoteTrimQuietTail itself does not test for it.
            if (list.notes[i].part.body == nullptr || DLNoteIsPercussion(&list.notes[i])) continue;
            DLNoteTrimQuietTail(&list.notes[i]);
        }
    }
    // Announced after the block above has released both locks.
    AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropAtNextPass});
}
