// The metronome clicks of a live recording's count-in (see metronome_clicks.h).
#include "audio_io/input_layers/metronome_clicks.h"

#include <algorithm>
#include <cmath>

#include "audio_io/input_layers/input_layer_commands.h"
#include "render/playback_position.h"
#include "document/timing/bar_count.h"
#include "document/timing/bar_positions.h"
#include "document/selection/edit_lock.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_list.h"
#include "document/timing/playback_start_time.h"
#include "document/tracks/track_table.h"
#include "notation/bar_beat_points.h"
#include "sounds/layer_sounds.h"
#include "sounds/sound_notes.h"
#include "document/feps/fep_selected_range.h"

// Keeps a rolling list of click notes for the stretch before recording starts. Each scheduling
// call first drops clicks that are over, then walks the bars from four before the start, adds a
// click at each grid position that has none yet, and finally sorts the list by start. The walk
// also remembers the last grid position before the end, from which the progress and its level are
// worked out. Because the list survives between calls, a click is made once and then found again
// by its exact start time.
std::vector<DLNote> ClickNotes;
uint8_t CountInProgress = 0;
uint8_t CountInLevel = 0;

namespace {

constexpr float kShortestClick = 0.01f;
constexpr float kBarLineSlack = 0.05f;
constexpr float kLookBehind = 5.0f;
// A time safely inside a bar that starts at a given line.
constexpr float kInsideBar = 0.01f;
constexpr int32_t kBarsBefore = 4;
constexpr int32_t kMostBars = 64;
// Indexed by the kind of a grid point; kinds above 2 share the last pitch.
constexpr float kPitchByKind[3] = {96.0f, 84.0f, 72.0f};

void FreeClick(DLNote& note) { DLFreeNoteData(&note, -1); }

// Exact comparison of floats is enough here: with the same start and bar lines, each call computes
// the same t by the same steps.
bool HasClickAt(float t) {
    return std::any_of(ClickNotes.begin(), ClickNotes.end(), [t](const DLNote& note) { return note.start == t; });
}

}  // namespace

int32_t DLScheduleMetronomeClicks(float renderTime, float endTime) {
    const bool looping = DLIsLoopPlayback();
    for (size_t k = 0; k < ClickNotes.size();) {
        DLNote& note = ClickNotes[k];
        if (note.end <= renderTime || (looping && note.start >= endTime)) {
            FreeClick(note);
            // The next note moves into slot k, so k advances only when nothing was erased.
            ClickNotes.erase(ClickNotes.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
    const int32_t track = InputLayerTrack >= 0 ? InputLayerTrack : -1;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->barCount == 0) return 1;
    DLEnsureLayerSound(&record->metronomeLayer, false);

    // The positions in a bar at the coarsest grid, with the bar line first.
    std::vector<BeatGridEntry> grid(kAutoBeatGridEntries);
    const uint32_t points = BuildBarBeatPoints(grid.data(), static_cast<uint32_t>(grid.size()), 1, 0.0f);
    grid.resize(points);
    grid.insert(grid.begin(), BeatGridEntry{0.0, 0});

    float start = static_cast<float>(std::max(0.0, DLPlaybackStartTime(false)));
    if (looping) {
        float s = -1.0f;
        float e = -1.0f;
        CurrentFepTimeRange(&s, &e);
        if (s >= 0.0f) start = s;
    }
    float barStart = 0.0f;
    float barEnd = 0.0f;
    // Looks slightly before the start, so a start on a bar line at 8.0 s asks for 7.95 s and finds
    // the bar that leads up to it.
    if (DLBarSpanAtTime(&barStart, &barEnd, track, std::max(0.0f, start - kBarLineSlack)) == 0) return 1;
    // A bar of no length (equal bar lines) ends the walk before it starts: it would never advance.
    const float length = barEnd - barStart;
    if (length <= 0.0f) return 1;
    const float clickLength = std::max(kShortestClick, MetronomeClickLength);

    float lastBefore = -1.0f;
    uint8_t lastKind = 0;
    bool pastEnd = false;
    // With a found bar at 8 s lasting 2 s the walk begins at 8 - 4 x 2 = 0 s. The four bars before
    // the found one all borrow its length, so their times may be negative.
    float nextStart = barStart - static_cast<float>(kBarsBefore) * length;
    for (int32_t bar = -kBarsBefore; bar < kMostBars && !pastEnd; ++bar) {
        float thisStart = nextStart;
        float thisLength = length;
        if (bar >= 0) {
            // From the found bar on the track's own bar lines hold (the last bar's length past them).
            float s = 0.0f;
            float e = 0.0f;
            // The small step into the bar keeps rounding in the summed start from finding the bar
            // before it again.
            if (DLBarSpanAtTime(&s, &e, track, thisStart + kInsideBar) != 0) {
                if (e <= s) break;
                thisStart = s;
                thisLength = e - s;
            }
        }
        nextStart = thisStart + thisLength;
        for (const BeatGridEntry& point : grid) {
            // A fraction counts in bar lengths: 0.25 in a 2 s bar starting at 10 s puts the click
            // at 10.5 s.
            const float t = thisStart + static_cast<float>(point.fraction) * thisLength;
            if (t + kLookBehind < renderTime) continue;
            if (t >= endTime) {
                // The break leaves only the grid loop; this flag ends the walk over the bars too.
                pastEnd = true;
                break;
            }
            // Noted before the checks below, so a click that is over or already listed still
            // counts as the last one before the end.
            lastBefore = t;
            lastKind = point.kind;
            if (renderTime > t + clickLength || HasClickAt(t)) continue;
            DLNote click{};
            float duration = clickLength;
            const float pitch = kPitchByKind[std::min<uint32_t>(point.kind, 2)];
            if (DLMakeSoundNote(track, &duration, nullptr, kMetronomeLayerId, nullptr, 0, nullptr, 0, 0, false, &click,
                                false, t, clickLength, pitch) != 0) {
                FreeClick(click);
                continue;
            }
            ClickNotes.push_back(click);
        }
    }
    if (lastBefore >= 0.0f && endTime > lastBefore) {
        // Measures only the gap from the last click to the end: with 9.5 s and 10 s, a render time
        // of 9.75 s gives 50. Before that click the value is negative, and clamping makes it 0
        // before the cast to an unsigned byte.
        const float done = (renderTime - lastBefore) / (endTime - lastBefore);
        CountInProgress = static_cast<uint8_t>(std::clamp(done, 0.0f, 1.0f) * 100.0f);
        CountInLevel = lastKind;
    }
    std::sort(ClickNotes.begin(), ClickNotes.end(), [](const DLNote& a, const DLNote& b) { return a.start < b.start; });
    return 1;
}

void DLFreeClickNotes() {
    // The mixer reads the list under the render-cache lock, which the edit lock takes too.
    EditLockGuard lock;
    for (DLNote& note : ClickNotes) FreeClick(note);
    ClickNotes.clear();
    ClickNotes.shrink_to_fit();
    CountInProgress = 0;
    CountInLevel = 0;
}
