// Setting the current Fep's selected time range and what follows it: the video loop (announced as a
// VideoRangeLoop change record), the selection's time range, the current track's range set and the end
// of a running playback. Relies on document/feps/fep_selected_range.h (the range fields), storage/fep_list.h,
// storage/fep_list_lookup.h, audio_io/playback/transport.h, document/document_changes.h,
// document/notes/note_set.h, document/selection/saved_selection.h and document/tracks/track_extent.h (track durations).
// Main thread. See audio_io/playback/fep_time_range.h.
#include "audio_io/playback/fep_time_range.h"

#include <cstdint>

#include "audio_io/playback/transport.h"
#include "document/document_changes.h"
#include "document/feps/fep_selected_range.h"
#include "document/notes/note_set.h"
#include "document/selection/saved_selection.h"
#include "document/tracks/track_extent.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

namespace {

// Ranges shorter than this are a pointer, not a range.
constexpr float kShortestRange = 0.001f;

}  // namespace

void SetCurrentFepTimeRange(float start, float end, bool playVideo) {
    float* storedStart = nullptr;
    float* storedEnd = nullptr;
    bool isFepItself = false;
    if (!CurrentFepRangeFields(&storedStart, &storedEnd, &isFepItself)) {
        return;
    }
    *storedStart = start;
    *storedEnd = end;
    const FepListEntry* entry = FepListEntryAt(-1);

    if (isFepItself && playVideo && start + kShortestRange < end && end >= 0.0f &&
        entry->sourceCopyName[0] != 0) {
        AnnounceDocumentChange({DocumentChange::VideoRangeLoop});
    }
    // A selection wholly outside the new range would play nothing of it: the pointer moves to the
    // range's start.
    NoteSet* selection = NoteSelectionSet;
    if (selection != nullptr && end > 0.0f && (selection->end < start || selection->start > end - kShortestRange)) {
        selection->start = start;
        selection->end = start;
    }
    NoteSet* rangeSet = NoteRangeOfTrack(-1);
    if (rangeSet != nullptr) {
        rangeSet->start = start;
        rangeSet->end = end;
    }
    int32_t playing = DLPlayingTrackIndex();
    if (playing >= 0 && FepListEntryOwnsTrack(-1, playing)) {
        double stop = end < 0.0f ? DLTrackDuration(playing) : end;
        PlaybackEndPosition = static_cast<int32_t>(stop * 100.0);
    }
}

void ToggleCurrentFepTimeRange() {
    float start = -1.0f;
    float end = -1.0f;
    CurrentFepTimeRange(&start, &end);
    if (end >= 0.0f) {
        SetCurrentFepTimeRange(-1.0f, -1.0f, false);
    } else if (NoteSelectionSet != nullptr && NoteSelectionSet->end - NoteSelectionSet->start > kShortestRange) {
        double duration = DLTrackDuration(-1);
        const float selectionEnd = NoteSelectionSet->end;
        float rangeEnd = selectionEnd > duration ? static_cast<float>(duration) : selectionEnd;
        SetCurrentFepTimeRange(NoteSelectionSet->start, rangeEnd, false);
    }
    DLRefreshTransport();
}
