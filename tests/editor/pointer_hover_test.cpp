// The pointer hover over fixture tracks: the louder of two overlapping notes, a selected note kept
// against a louder one, hidden and locked layers, the unpitched mode, the edge zones of short and long
// notes, the ruler band; the status readout's texts; the edit mode's range reset; and both locks free
// after every move.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "../document/note_set_fixture.h"
#include "app/activation/fep_activation.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_hooks.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_layer_lock.h"
#include "document/selection/selection.h"
#include "document/timing/time_text.h"
#include "editor/edit_modes.h"
#include "editor/hover_status_texts.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_after_restore.h"
#include "document/view_ranges.h"
#include "gui/main_opengl_view.h"
#include "gui/main_view_hover.h"
#include "gui/toolkit/panel_area.h"
#include "gui/side_panel_refresh.h"
#include "platform/message_text.h"
#include "platform/mutex.h"
#include "platform/window_calls.h"
#include "storage/fep_list_locks.h"
#include "support/scoped_hook.h"

namespace {

// The note area's left edge with the keyboard strip shown and no docked panel: 42 + 9 + 6.
constexpr int32_t kHoverLeft = 57;
// Has to agree with the ViewZoomX that SetUp stores, because the tests convert between pixels and
// seconds with this number alone. As a power of two it also keeps small pixel offsets exact in a
// float: 10 pixels are 0.078125 s.
constexpr float kHoverPixelsPerSecond = 128.0f;  // zoom 4

// Puts the view's globals into a known state, so that a time and a frequency lead to a predictable
// pixel. The tests then feed in pointer moves and read the outcome from HoverNote, the two edge
// flags and HoverReadout.
class PointerHover : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        // The order is top, left, bottom, right: a view 700 rows high and 1000 columns wide.
        StoredViewBounds = Rect32{0, 0, 700, 1000};
        ShowKeyboard = 1;
        ViewZoomX = 4.0f;
        // MoveTo has no scroll term, so time 0 must lie at the left edge of the note area.
        ViewScrollX = 0.0f;
        // The range has to contain each frequency the tests point at, from 220 to 1760 Hz.
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        EditMode = kEditModeMoveResize;
        HoverNote = -1;
    }
    // These globals outlive the test, and a hover index left behind would point into whatever
    // notes the next fixture builds. The lock hook was saved when the fixture object was
    // constructed, before any test body could replace it, and it goes back before the base class
    // tears down.
    void TearDown() override {
        StoredViewBounds = Rect32{};
        HoverNote = -1;
        EditMode = kEditModeMoveResize;
        ClearStatusReadout();
        SetNoteLayerLockHook(savedLockHook_);
        NoteSetFixture::TearDown();
    }

    // Every amplitude of the note's body set to a.
    static void SetLevel(int32_t track, uint32_t note, uint16_t a) {
        // Each harmonic holds frames times layerCounts[k] amplitudes in one run, so a single flat
        // loop reaches all its layers. The level applies to the whole note, which makes the louder
        // of two notes the same wherever the pointer lies along them.
        DLNoteData* body = NoteAt(track, note).part.body;
        const int32_t frames = body->endFrame - body->firstFrame;
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            for (int32_t i = 0; i < frames * body->layerCounts[k]; ++i) body->harmonics[k]->amplitude[i] = a;
        }
    }

    // Moves the pointer over time t (seconds) at frequency f (Hz), or at row y when f is 0.
    static void MoveTo(float t, float f, int32_t y = 0) {
        // The axis is laid out afresh on each call, so the row follows the current view bounds and
        // frequency range. A positive f overrides y. For the column, 1.5 s gives 57 - 1 + 192 =
        // 248.
        const PitchAxis axis = PitchAxisLayout();
        if (f > 0.0f) y = FreqToY(axis, f);
        const int32_t x = kHoverLeft - 1 + static_cast<int32_t>(std::lround(t * kHoverPixelsPerSecond));
        EditorOnMouseMove(0, x, y, 0, 3, 0);
    }

    static FixtureNote Note(float start, float end, float f, int32_t frames = 100) {
        FixtureNote n{start, end};
        n.fundamental = f;
        n.frames = frames;
        return n;
    }

    // The probe needs a thread of its own, since a mutex that admits its owner again would look
    // free from the thread that still holds it. The zero timeout makes a held mutex answer at once
    // instead of blocking the test, and the join comes before the result is read and the captured
    // locals go away.
    static bool FreeOnAnotherThread(MutexHandle* mutex) {
        std::atomic<bool> free{false};
        std::thread probe([&] {
            if (WaitForMutex(mutex, 0) == 0) {
                free = true;
                ReleaseMutex(mutex);
            }
        });
        probe.join();
        return free;
    }

    // The program's locked-layer answer, put back after a test installs its own.
    const NoteLayerLockHook savedLockHook_ = InstalledHook(SetNoteLayerLockHook);
};

TEST_F(PointerHover, TheLouderNoteIsHoveredButASelectedNoteKeepsItsPlace) {
    // Both notes share the same time and pitch, so only loudness, and later the selection, can
    // decide between them.
    FixtureTrack table;
    table.notes = {Note(1.0f, 2.0f, 220.0f), Note(1.0f, 2.0f, 220.0f)};
    const int32_t t = AddTrack(table);
    SetLevel(t, 0, 100);
    SetLevel(t, 1, 500);
    MoveTo(1.5f, 220.0f);
    EXPECT_EQ(HoverNote, 1) << "the louder of two overlapping notes should be hovered";
    EXPECT_GT(HoverLoudness, 0.0f);
    // Selects the quieter note while the louder one is hovered, so the next move has to change the
    // hover from 1 to 0 and cannot pass on a leftover value.
    NoteToggleSelect(0);
    MoveTo(1.5f, 220.0f);
    EXPECT_EQ(HoverNote, 0) << "a louder unselected note must not displace a selected one";
    MoveTo(1.5f, 880.0f);
    EXPECT_EQ(HoverNote, -1) << "two octaves above the notes nothing is hovered";
    EXPECT_TRUE(FreeOnAnotherThread(&EditMutex)) << "the edit lock was left held";
    EXPECT_TRUE(FreeOnAnotherThread(&DocumentsMutex)) << "the documents lock was left held";
}

TEST_F(PointerHover, HiddenLockedAndPitchedNotesInTheUnpitchedModeAreNeverHovered) {
    struct Case {
        const char* what;
        uint32_t layerFlags;
        bool locked;
        uint32_t mode;
    };
    // Each row has exactly one reason to rule the note out, and the other settings stay
    // permissive, so a failure points at the rule that broke.
    const Case cases[] = {
        {"a note on a hidden layer", kLayerHidden, false, kEditModeMoveResize},
        {"a note on a locked layer", 0, true, kEditModeMoveResize},
        {"a pitched note in the unpitched mode", 0, false, kEditModeUnpitched},
    };
    for (const Case& c : cases) {
        // Without this the previous case's track would stay in the table and its note could be
        // hovered too.
        ResetTable();
        FixtureTrack table;
        table.layers = {FixtureLayer{0, c.layerFlags}};
        table.notes = {Note(1.0f, 2.0f, 220.0f)};
        const int32_t t = AddTrack(table);
        SetLevel(t, 0, 300);
        NoteLayerLockHook lockAll = [](const DLNote*, int32_t, int32_t) { return true; };
        NoteLayerLockHook lockNone = [](const DLNote*, int32_t, int32_t) { return false; };
        // The hook is installed for the unlocked cases as well, so that a lock cannot be what
        // keeps their notes from being hovered.
        SetNoteLayerLockHook(c.locked ? lockAll : lockNone);
        // Assigned directly because SetEditMode would also reset the frequency range on entering
        // the unpitched mode, and MoveTo derives its row from that range.
        EditMode = c.mode;
        MoveTo(1.5f, 220.0f);
        EXPECT_EQ(HoverNote, -1) << c.what << " was hovered";
        char16_t label[kHoverStatusCapacity] = {};
        LoadAppString("MGS_DLnotefrom", label, kHoverStatusCapacity);
        // The expected label is loaded by key rather than spelled out, so the check holds in
        // whatever language the strings are in.
        EXPECT_NE(std::u16string(HoverReadout.label), std::u16string(label)) << c.what << " shows a note status";
        EditMode = kEditModeMoveResize;
    }
}

TEST_F(PointerHover, EdgeZonesAreAThirdOfAShortNoteAndSevenPixelsOfALongOne) {
    const float shortLength = 10.0f / kHoverPixelsPerSecond;
    const float longLength = 100.0f / kHoverPixelsPerSecond;
    FixtureTrack table;
    table.notes = {Note(1.0f, 1.0f + shortLength, 220.0f, 8), Note(3.0f, 3.0f + longLength, 220.0f)};
    const int32_t t = AddTrack(table);
    SetLevel(t, 0, 300);
    SetLevel(t, 1, 300);
    struct Case {
        float start;
        float length;
        float pixelsIn;  // from the start, or from the end when negative
        bool startEdge;
        bool endEdge;
    };
    // The zone is the smaller of a third of the note and 7 pixels. For the 10-pixel note a third
    // is 3.33, so 3 pixels in is an edge and 4 is not; for the 100-pixel note a third would be 33,
    // so 7 applies, with 6 inside and 8 outside.
    const Case cases[] = {
        {1.0f, shortLength, 3.0f, true, false},   {1.0f, shortLength, 4.0f, false, false},
        {1.0f, shortLength, -3.0f, false, true},  {3.0f, longLength, 6.0f, true, false},
        {3.0f, longLength, 8.0f, false, false},   {3.0f, longLength, -6.0f, false, true},
        {3.0f, longLength, -8.0f, false, false},
    };
    for (const Case& c : cases) {
        // A negative offset counts back from the note's end: -3 on the 10-pixel note lands 7
        // pixels after its start.
        const float at = c.pixelsIn >= 0.0f ? c.start + c.pixelsIn / kHoverPixelsPerSecond
                                             : c.start + c.length + c.pixelsIn / kHoverPixelsPerSecond;
        MoveTo(at, 220.0f);
        // Stops here when no note is hit, because the edge flags only mean something for a hovered
        // note.
        ASSERT_GE(HoverNote, 0) << "no note under the pointer " << c.pixelsIn << " pixels in";
        EXPECT_EQ(HoverStartEdge != 0, c.startEdge) << c.length * kHoverPixelsPerSecond << "-pixel note, " << c.pixelsIn;
        EXPECT_EQ(HoverEndEdge != 0, c.endEdge) << c.length * kHoverPixelsPerSecond << "-pixel note, " << c.pixelsIn;
    }
}

TEST_F(PointerHover, TheReadoutNamesTheNoteOrThePointerAndEmptiesOverTheRuler) {
    FixtureTrack table;
    table.notes = {Note(1.0f, 2.0f, 220.0f)};
    const int32_t t = AddTrack(table);
    SetLevel(t, 0, 300);
    auto key = [](const char* k) {
        char16_t text[kHoverStatusCapacity] = {};
        LoadAppString(k, text, kHoverStatusCapacity);
        return std::u16string(text);
    };
    auto time = [](float s) {
        char16_t text[kTimeTextCapacity] = {};
        FormatTimeText(text, 2, false, s);
        return std::u16string(text);
    };
    struct Case {
        const char* what;
        float t;
        float f;
        int32_t y;
        std::u16string label, first, second, frequency, name;
    };
    // An empty label or time is an expected value and is compared, while an empty frequency or
    // name means that field is not checked. The ruler case passes f as 0 so that row 20 is used,
    // at a time that lies within the note.
    const Case cases[] = {
        {"over the note", 1.5f, 220.0f, 0, key("MGS_DLnotefrom"), time(1.0f), time(2.0f), u"220.0 Hz", u"A3"},
        {"beside it", 4.0f, 1760.0f, 0, key("MGS_DLpointerat"), time(4.0f), u"", u"", u""},
        {"in the ruler band", 1.5f, 0.0f, 20, u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        MoveTo(c.t, c.f, c.y);
        EXPECT_EQ(std::u16string(HoverReadout.label), c.label) << c.what;
        EXPECT_EQ(std::u16string(HoverReadout.firstValue), c.first) << c.what;
        EXPECT_EQ(std::u16string(HoverReadout.secondValue), c.second) << c.what;
        if (!c.frequency.empty()) {
            EXPECT_EQ(std::u16string(HoverReadout.frequencyText), c.frequency) << c.what;
        }
        if (!c.name.empty()) {
            EXPECT_EQ(std::u16string(HoverReadout.noteName), c.name) << c.what;
        }
    }
    MoveTo(4.0f, 1760.0f);
    const std::u16string pointerName(HoverReadout.noteName);
    // Rows are whole pixels, so the pitch read back from one can be slightly off 1760 Hz; a
    // neighbouring semitone is therefore accepted.
    EXPECT_TRUE(pointerName == u"A6" || pointerName == u"G#6" || pointerName == u"Bb6")
        << "the pointer's own pitch should be named near A6";
    EXPECT_EQ(HoverNote, -1);
    MoveTo(1.5f, 0.0f, 20);
    EXPECT_EQ(HoverNote, -1) << "the ruler band clears the note hover";
}

TEST_F(PointerHover, OnlyEnteringOrLeavingTheUnpitchedModeResetsTheRanges) {
    // A reset takes the document's range of the new display mode, which without a stored one is the
    // view's default range.
    float defaultLow = 0.0f;
    float defaultHigh = 0.0f;
    ViewStartFrequencyRange(&defaultLow, &defaultHigh);
    struct Step {
        uint32_t mode;
        bool reset;  // false: the range set before is kept
    };
    // The order matters, as each step starts from the mode the one before it left, the first from
    // the move mode of SetUp. Moving between two pitched modes keeps the range, and only steps
    // with the unpitched mode on one side reset it.
    const Step steps[] = {{kEditModeDrawPitch, false}, {kEditModeUnpitched, true}, {kEditModeMoveResize, true},
                          {kEditModeWaveform, false},  {kEditModeUnpitched, true}, {kEditModeWaveform, true}};
    for (const Step& s : steps) {
        // Set again before each step, so that a reset by an earlier step cannot be mistaken for
        // one by this step.
        ViewFreqRange[0] = 100.0f;
        ViewFreqRange[1] = 2000.0f;
        SetEditMode(s.mode, 0);
        EXPECT_EQ(EditMode, s.mode);
        EXPECT_FLOAT_EQ(ViewFreqRange[1], s.reset ? defaultHigh : 2000.0f) << "after switching to mode " << s.mode;
    }
    SetEditMode(kEditModeMoveResize, 0);
}

TEST_F(PointerHover, AChangedDocumentIsHoveredAgainAtOnceOrAtTheNextTickUnderTheEditLock) {
    FixtureTrack table;
    table.notes = {Note(1.0f, 2.0f, 220.0f)};
    const int32_t t = AddTrack(table);
    SetLevel(t, 0, 500);
    const PitchAxis axis = PitchAxisLayout();
    // Places the pointer without a mouse event, at the column MoveTo would give for 1.5 s (56 +
    // 192), so that only the refresh can find the note.
    EditorPointer = EditorPointerPosition{static_cast<int16_t>(kHoverLeft - 1 + 192), static_cast<int16_t>(FreqToY(axis, 220.0f))};
    HoverNote = -1;
    RefreshPointerStatus();
    EXPECT_EQ(HoverNote, 0) << "the note under the pointer was not found again";

    // An undo holds the edit lock while it restores: the refresh waits for the view's next tick.
    HoverNote = -1;
    EditLock();
    RefreshPointerStatus();
    // The lock has to be released before the tick below, since the pointer pass is put off while
    // it is held.
    EditUnlock();
    EXPECT_EQ(HoverNote, -1) << "the pointer pass ran under the edit lock";
    EXPECT_NE(PointerStatusRefreshTime, -1) << "the refresh was not left for the next tick";
    RefreshPanels(2);
    // A time of -1 means no refresh is pending, so the tick has used up the one left for it.
    EXPECT_EQ(PointerStatusRefreshTime, -1);
    EXPECT_EQ(HoverNote, 0) << "the next tick did not work out the pointer's status";
    // TearDown does not reset the pointer position, so the test does it here.
    EditorPointer = EditorPointerPosition{};
}

}  // namespace
