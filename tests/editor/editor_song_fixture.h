// The undo store's small song set up for the editing view's drag and key tests: a current track with a
// FepList entry and an undo folder, notes with bodies of one frame per 10 ms at 220 Hz (pitched or
// percussion), bar lines every 2 s in 4/4, the view at 128 points a second with the grid and semitone
// guides shown and snapping on, a fake processor clock that moves on at every reading, and the drag
// helpers that press, move and read the notes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "audio_io/playback/wave_playback.h"
#include "document/notes/note_data.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/drag/drag_callbacks.h"
#include "editor/edit_modes.h"
#include "gui/toolkit/guide_view_flags.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "gui/menu_bar_tracking.h"
#include "platform/clocks.h"
#include "platform/editor_setting_values.h"
#include "platform/window_calls.h"
#include "platform/window_changes.h"
#include "playback_teardown.h"
#include "storage/undo_fixture.h"
#include "support/wait_until.h"

namespace editor_song {
inline int64_t fakeTicks = 0;
inline int64_t AdvancingClock() { return fakeTicks += 10; }
inline int64_t StoppedClock() { return fakeTicks; }
}  // namespace editor_song

// The note area's left edge with the keyboard strip and no side panel shown (MainAreaLeft(false)).
inline constexpr int32_t kLeft = 57;
inline constexpr float kPointsPerSecond = 128.0f;


struct FixtureSongNote {
    float start;
    float length;
    bool percussion;
};

class EditorSong : public UndoFixture {
protected:
    void SetUp() override {
        UndoFixture::SetUp();
        savedZoom = ViewZoomX;
        savedScroll = ViewScrollX;
        savedGuides[0] = ShowBarLines;
        savedGuides[1] = ShowBeatMarkers;
        savedGuides[2] = ShowSemitoneGuides;
        StoredViewBounds = Rect32{0, 0, 700, 1000};
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        ViewScrollY = 0;
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        EditMode = kEditModeMoveResize;
        ShowBarLines = ShowBeatMarkers = ShowSemitoneGuides = 1;
        DLSettings.snapToBeatMarkers = DLSettings.snapToSemitoneGuides = 1;
        previousClock = SetProcessorClockSource(editor_song::AdvancingClock);
        DragAction = 0;
        DragCancelled = false;
        HoverNote = -1;
        HoverGroup = 0;
        HoverNeighbour = 0;
        IgnoreMouseUp = 0;
        // A refresh of the pointer's hover (an undo makes one) at the pointer's start, the window's top
        // left corner, leaves it over the menu bar, where the cursor is always the arrow.
        ClearMenuBarHover();
    }
    void TearDown() override {
        // A paste or a press may have started a preview of the notes: it must not still be playing
        // (Escape would stop it instead of clearing the selection) when the next test starts.
        EXPECT_TRUE(StopPlaybackAndWait()) << "a playback the test started did not end";
        DragAction = 0;
        HoverNote = -1;
        IgnoreMouseUp = 0;
        FreeNoteDragSnapshots();
        SetProcessorClockSource(previousClock);
        // The view's zoom, scroll and guides go back to what the test found: other fixtures start from them.
        ViewZoomX = savedZoom;
        ViewScrollX = savedScroll;
        ShowBarLines = savedGuides[0];
        ShowBeatMarkers = savedGuides[1];
        ShowSemitoneGuides = savedGuides[2];
        DLSettings.snapToBeatMarkers = DLSettings.snapToSemitoneGuides = 1;
        StoredViewBounds = Rect32{};
        if (NoteSelectionSet != nullptr) NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        UndoFixture::TearDown();
    }

    // The song's track with the notes (bodies of one frame per 10 ms at 220 Hz), bar lines every 2 s.
    void MakeNotes(const std::vector<FixtureSongNote>& notes) {
        MakeSong(0);
        for (uint32_t i = 0; i < notes.size(); ++i) {
            const uint32_t n = AppendNote(notes[i].start, static_cast<uint16_t>(100 + i));
            DLNote& note = NoteAt(n);
            note.end = note.sourceEnd = note.placementEnd = note.sortedEnd = notes[i].start + notes[i].length;
            const int32_t frames = static_cast<int32_t>(std::lround(notes[i].length / 0.01f));
            BodyPtr old(note.part.body);
            note.part.body = MakeBody(frames, {1, 1}, notes[i].percussion, 0.01f, 220.0f).release();
            note.part.body->id = old->id;
            note.part.pitch = 57.0f;
            note.part.frequency = 220.0f;
        }
        DLTrack& track = DLTracks[song];
        DLTrackTables* tables = DLTrackTablesOf(&track);
        ASSERT_NE(tables, nullptr);
        track.layerCount = 1;
        track.startTime = 0.0f;
        for (uint32_t i = 0; i < 10; ++i) tables->barLineTimes[i] = 2.0f * static_cast<float>(i + 1);
        track.barCount = 10;
        track.timeSigNumerator = track.timeSigDenominator = 4;
    }

    static void Select(const std::vector<uint32_t>& notes) {
        NoteSelectionSet->count = 0;
        float start = 1e9f;
        float end = -1.0f;
        for (uint32_t n : notes) {
            NoteSelectionSet->indexes[NoteSelectionSet->count++] = n;
            start = std::min(start, NoteAt(n).start);
            end = std::max(end, NoteAt(n).end);
        }
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = end;
    }

    static int32_t XAt(float t) { return kLeft - 1 + static_cast<int32_t>(std::lround(t * kPointsPerSecond)); }
    static int32_t YAt(float f) { return FreqToY(PitchAxisLayout(), f); }

    // Presses on the hovered note at (t, f) and starts the drag as the press handler does.
    void Press(uint32_t action, int32_t note, float t, float f = 220.0f) {
        HoverNote = note;
        pressX = XAt(t);
        pressY = YAt(f);
        DragAnchorX = pressX + static_cast<int32_t>(ViewScrollX);
        DragAnchorY = pressY + ViewScrollY;
        const bool edge = action == kDragNoteStart || action == kDragNoteEnd;
        ASSERT_TRUE(BeginNoteDrag(false, false, false, action == kDragMoveNotes, false, edge, true));
        DragAction = action;
        DragCancelled = false;
    }
    // The pointer moves to dx, dy points from the press.
    void MoveBy(int32_t dx, int32_t dy) {
        SetMousePosition(Point{static_cast<int16_t>(pressY + dy), static_cast<int16_t>(pressX + dx)});
        EditorDragMove();
    }

    static std::vector<float> Starts() {
        std::vector<float> starts;
        for (uint32_t i = 0; i < NoteCount(); ++i) starts.push_back(NoteAt(i).start);
        return starts;
    }
    static float BodyPitch(uint32_t i) { return NoteAt(i).part.body->pitch[0]; }

    ProcessorClockSource previousClock = nullptr;
    float savedZoom = 4.0f;
    float savedScroll = 0.0f;
    uint8_t savedGuides[3] = {};
    int32_t pressX = 0;
    int32_t pressY = 0;
};

// Expects the notes of the song to start at the given times, in list order.
#define EXPECT_STARTS(expected, what)                                             \
    do {                                                                           \
        const std::vector<float> starts = Starts();                                \
        ASSERT_EQ(starts.size(), (expected).size());                               \
        for (size_t i = 0; i < starts.size(); ++i)                                 \
            EXPECT_NEAR(starts[i], (expected)[i], 1e-3f) << what << ": note " << i; \
    } while (0)
