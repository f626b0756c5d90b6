// The note editing commands on the selection: deleting the selected notes (order kept, the last index
// reported, progress for large selections, Escape stopping cleanly), the edit range of selected bar
// lines, nudging a range and notes, the join command's time-step check, the playback range and the
// bar span of the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/selection/bar_selection.h"
#include "document/selection/edit_lock.h"
#include "document/notes/join_checks.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_edit_range.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/selection/selection_delete.h"
#include "document/selection/selection_nudge.h"
#include "document/selection/selection_range.h"
#include "document/selection/selection_span.h"
#include "document/tracks/track_command_hooks.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"
#include "note_set_fixture.h"

namespace {

// The bar lines the user picked in the view, for as long as the guard lives; none picked after.
struct PickedBars {
    explicit PickedBars(std::initializer_list<uint32_t> bars) {
        ViewSelectedBarCount = 0;
        // Keeps the order given, so a list such as {3, 1} reaches the code under test unsorted.
        for (uint32_t bar : bars) ViewSelectedBars[ViewSelectedBarCount++] = bar;
    }
    // The picked bars are global, so without this they would still be picked in the next test.
    ~PickedBars() { ClearSelectedBars(); }
    // A copy's destructor would clear the bars while the first guard still needs them.
    PickedBars(const PickedBars&) = delete;
    PickedBars& operator=(const PickedBars&) = delete;
};

// Progress calls seen by the recording overlay.
std::vector<std::u16string> progressTexts;
// The hooks below capture nothing, so they record into these shared vectors, which SetUp empties
// before each test.
std::vector<int32_t> progressPercents;

TrackCommandHooks RecordingProgress() {
    // Starts from the hooks already installed and replaces two, which leaves the others working as
    // before.
    TrackCommandHooks hooks = InstalledHook(SetTrackCommandHooks);
    hooks.beginProgress = [](const char16_t* text) { progressTexts.emplace_back(text); };
    hooks.setProgress = [](int32_t percent) { progressPercents.push_back(percent); };
    return hooks;
}

// A keyboard on which Escape goes down at the n-th question and stays down.
class EscapeAfter : public KeyStateSource {
public:
    explicit EscapeAfter(int n) : remaining_(n) {}
    bool IsLiveKeyHeld(int32_t keyCode) const override {
        // Questions about other keys return before the countdown, so only those about Escape use
        // it up.
        if (keyCode != kVirtualKeyEscape) return false;
        // With n = 5 the first four questions leave 4, 3, 2 and 1 and answer no; the fifth leaves
        // 0 and answers yes, as do all later ones.
        return --remaining_ <= 0;
    }
    // Escape shows only through IsLiveKeyHeld; the key map stays empty even after it has gone
    // down.
    void GetKeyMap(uint8_t map[16]) const override { std::fill(map, map + 16, 0); }
    bool IsLeftButtonHeld() const override { return false; }
    bool QueryFrontProcess(bool* isFront) const override {
        *isFront = true;
        return true;
    }

private:
    // Mutable because the interface's question is const, yet each one has to be counted.
    mutable int remaining_;
};

// A keyboard with nothing held.
class NoKeys : public EscapeAfter {
public:
    // The countdown starts at about a thousand million, far more questions than these tests ask.
    NoKeys() : EscapeAfter(1 << 30) {}
};

class NoteEditingCommands : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        progressTexts.clear();
        progressPercents.clear();
        // Set after the base fixture is ready, so a key really held on the machine cannot stop a
        // deletion.
        SetKeyStateSource(&noKeys_);
    }
    void TearDown() override {
        // The source is installed by address, so it is detached before the fixture and its noKeys_
        // member go away.
        SetKeyStateSource(nullptr);
        NoteSetFixture::TearDown();
    }

    // Selects the indexes on the current track.
    static void Select(const std::vector<uint32_t>& indexes) {
        // Keeps the order given and does not grow the array, so the list has to fit the capacity
        // there is; SelectAll is the one to use for many notes.
        NoteSelectionSet->count = 0;
        for (uint32_t index : indexes) NoteSelectionSet->indexes[NoteSelectionSet->count++] = index;
    }

    // Selects every note of a track of count notes, growing the selection as needed.
    static void SelectAll(uint32_t count) {
        NoteSet* set = NoteSelectionSet;
        if (set->capacity < count) {
            // The array is resized with realloc, and capacity has to change with it, since later
            // code judges the room by that field.
            set->indexes = static_cast<uint32_t*>(std::realloc(set->indexes, sizeof(uint32_t) * count));
            set->capacity = count;
        }
        set->count = 0;
        for (uint32_t i = 0; i < count; ++i) set->indexes[set->count++] = i;
    }

    static std::vector<float> Starts(int32_t track) {
        std::vector<float> starts;
        for (uint32_t i = 0; i < DLTracks[track].noteLists[0].count; ++i) starts.push_back(NoteAt(track, i).start);
        return starts;
    }

    static int32_t Delete() {
        // Starts at -2, which is no note index, so a deletion that reports nothing can be told
        // from one that reports index 0.
        int32_t last = -2;
        // The lock is held until the function returns, so it covers the whole deletion.
        EditLockGuard lock;
        DeleteSelectedNotes(&last);
        return last;
    }

    NoKeys noKeys_;
    // Built with the fixture object and thus before SetUp, so the recording is in place for each
    // test from the start.
    ScopedHook<TrackCommandHooks> progress_{SetTrackCommandHooks, RecordingProgress()};
};

TEST_F(NoteEditingCommands, DeletingKeepsTheOrderAndReportsTheLastIndex) {
    const int32_t t = AddTrack(BodilessTrack({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.5f));
    Select({4, 9, 2});
    // Notes go in ascending order although they were selected as 4, 9, 2. Removing 2 and 4 moves
    // note 9 down by two, so it stands at index 7 when its turn comes.
    EXPECT_EQ(Delete(), 7) << "the last deleted note's index as it stood was not reported";
    EXPECT_EQ(Starts(t), (std::vector<float>{0, 1, 3, 5, 6, 7, 8})) << "the wrong notes were deleted or reordered";
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "deleted notes stayed selected";
    EXPECT_TRUE(progressTexts.empty()) << "three notes showed progress";
}

TEST_F(NoteEditingCommands, LargeDeletionsShowTheirProgress) {
    struct Row {
        uint32_t notes;
        size_t begins;
        size_t updates;
    };
    // A deletion of 1000 notes shows no progress, one of 2000 does. Updates come after notes 7,
    // 15, 23 and so on up to 1999, which makes (1999 - 7) / 8 + 1 = 250.
    for (const Row& row : {Row{1000, 0, 0}, Row{2000, 1, 250}}) {
        SCOPED_TRACE(std::to_string(row.notes) + " notes");
        // Both rows run in one test, so the table and the recordings have to be emptied here as
        // well as in SetUp.
        ResetTable();
        progressTexts.clear();
        progressPercents.clear();
        std::vector<float> starts;
        // Starts lie 0.01 s apart and notes last 0.005 s, so none overlap.
        for (uint32_t i = 0; i < row.notes; ++i) starts.push_back(0.01f * static_cast<float>(i));
        const int32_t t = AddTrack(BodilessTrack(starts, 0.005f));
        SelectAll(row.notes);
        Delete();
        EXPECT_EQ(DLTracks[t].noteLists[0].count, 0u) << "selected notes were left";
        EXPECT_EQ(progressTexts.size(), row.begins) << "the progress overlay opened wrongly";
        if (row.begins > 0) {
            EXPECT_EQ(progressTexts[0], u"Deleting Notes") << "the progress text is wrong";
        }
        EXPECT_EQ(progressPercents.size(), row.updates) << "the percentage was not updated every eighth note";
        if (!progressPercents.empty()) {
            // Integer division makes the first percentage 700 / 2000 = 0 and the last 199900 /
            // 2000 = 99; 100 is not reported.
            EXPECT_EQ(progressPercents.front(), 7 * 100 / 2000) << "the first update is not after the 7th note";
            EXPECT_EQ(progressPercents.back(), 1999 * 100 / 2000) << "the last update is not after the 1999th note";
        }
    }
}

TEST_F(NoteEditingCommands, EscapeStopsDeletingCleanly) {
    const int32_t t = AddTrack(BodilessTrack({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.5f));
    SelectAll(10);
    // Escape is down from the fifth question on. Five deletions are expected, which fits one
    // question after each deleted note.
    EscapeAfter escape(5);
    SetKeyStateSource(&escape);
    // Each deletion moves the rest down, so every one of the five removes the note at index 0.
    EXPECT_EQ(Delete(), 0) << "the last deleted note's index is wrong";
    EXPECT_EQ(Starts(t), (std::vector<float>{5, 6, 7, 8, 9})) << "Escape did not stop after five deletions";
    // Notes 5 to 9 were still waiting and now stand at 0 to 4. The selection has to be renumbered
    // as well, or it would name notes that no longer exist.
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0, 1, 2, 3, 4}))
        << "the notes left selected do not name the notes left";
}

TEST_F(NoteEditingCommands, EditRangeOfSelectedBarLines) {
    const int32_t t = AddTrack(FixtureTrack{});
    // Sets bar lines at 2, 4, 6, 8 and 10 s.
    for (uint32_t i = 0; i < 5; ++i) DLSetBarLine(i, t, 2.0f * static_cast<float>(i + 1));
    // Picked out of order on purpose: the range has to run from the lowest line, 1 at 4 s, to the
    // highest, 3 at 8 s, not from the first one picked.
    const PickedBars picked({3, 1});
    float start = 0.0f;
    float end = 0.0f;
    EXPECT_EQ(NoteEditRange(&start, &end, false, nullptr), kEditRangeNotes) << "selected bars gave no range";
    EXPECT_EQ(start, DLBarLineTime(1, t)) << "the range does not start at bar line 1";
    EXPECT_EQ(end, DLBarLineTime(3, t)) << "the range does not end at bar line 3";
    // The bars are still picked here, so this also settles the precedence. The start of -1 tells
    // the caller that there is no time range to use.
    EXPECT_EQ(NoteEditRange(&start, &end, true, nullptr), kEditRangeEffectNode)
        << "an effect node being edited did not take the place of the selected bars";
    EXPECT_EQ(start, -1.0f) << "an effect node's edit range has a start";
}

TEST_F(NoteEditingCommands, EditRangeOfNotesAndOfATimeRange) {
    AddTrack(BodilessTrack({1.0f, 3.0f}, 0.5f));
    float start = 0.0f;
    float end = 0.0f;
    EXPECT_EQ(NoteEditRange(&start, &end, false, nullptr), kEditRangeNone) << "an empty selection gave a range";
    EXPECT_EQ(start, -1.0f);
    NoteSelectionSet->start = 0.5f;
    NoteSelectionSet->end = 2.0f;
    EXPECT_EQ(NoteEditRange(&start, &end, false, nullptr), kEditRangeTime) << "the time range was not found";
    EXPECT_EQ(end, 2.0f);
    // The time range from 0.5 to 2 s stays set, so the result shows that selected notes win over
    // it. Their range ends at 3 + 0.5 = 3.5 s.
    Select({0, 1});
    EXPECT_EQ(NoteEditRange(&start, &end, false, nullptr), kEditRangeNotes) << "the notes were not found";
    EXPECT_EQ(start, 1.0f) << "the notes' range does not start at the first note";
    EXPECT_EQ(end, 3.5f) << "the notes' range does not end at the last note's end";
}

TEST_F(NoteEditingCommands, NudgingARangeAndNotes) {
    const int32_t t = AddTrack(BodilessTrack({1.0f}, 0.5f));
    NoteSelectionSet->start = 2.0f;
    NoteSelectionSet->end = 3.0f;
    // With no notes selected, the first nudge of a range only collapses it to the edge in the
    // direction of the move, here 3 s. Only the next one moves the resulting point, to 3.5 s.
    NudgeSelection(0.5f);
    EXPECT_EQ(NoteSelectionSet->start, 3.0f) << "the range did not collapse to its end";
    EXPECT_EQ(NoteSelectionSet->end, 3.0f);
    NudgeSelection(0.5f);
    EXPECT_EQ(NoteSelectionSet->start, 3.5f) << "the point did not move";
    NoteSelectionSet->start = 2.0f;
    NoteSelectionSet->end = 3.0f;
    NudgeSelection(-0.5f);
    EXPECT_EQ(NoteSelectionSet->end, 2.0f) << "a move back did not collapse the range to its start";

    Select({0});
    DLTrackTablesOf(&DLTracks[t]);
    DLTracks[t].layerCount = 1;     // the edit brackets refuse a track without layers
    DLTracks[t].startTime = 10.0;   // or without an end time
    // Puts the range on the note's own times, so that it can be seen to move along with the note.
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 1.5f;
    // The note would land at 1 - 1.5 = -0.5 s. The move is refused as a whole, not shortened to
    // end at 0.
    NudgeSelection(-1.5f);
    EXPECT_EQ(NoteAt(t, 0).start, 1.0f) << "a note was moved before time 0";
    NudgeSelection(0.25f);
    // Starts and steps here are sums of powers of two, which floats hold exactly, so comparing for
    // equality is sound.
    EXPECT_EQ(NoteAt(t, 0).start, 1.25f) << "the selected note did not move";
    EXPECT_EQ(NoteAt(t, 0).placementStart, 1.25f) << "the note's placement did not follow";
    EXPECT_EQ(NoteSelectionSet->start, 1.25f) << "the selection's range did not follow";
    NudgeSelection(0.0f);
    EXPECT_EQ(NoteAt(t, 0).start, 1.25f) << "a move by 0 changed the note";
}

TEST_F(NoteEditingCommands, JoinNeedsTheSameTimeStep) {
    struct Row {
        const char* name;
        float secondStep;
        int32_t expected;
    };
    // The steps need not be equal: 0.0125 s is 1.25 times 0.01 s and passes, 0.03 s is 3 times as
    // long and is refused.
    const Row rows[] = {{"0.01 and 0.03 s", 0.03f, kJoinCheckStepsDiffer}, {"0.01 and 0.0125 s", 0.0125f, kJoinCheckOk}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        // Messages are counted per row, so those of the row before have to go first.
        ClearShownMessages();
        FixtureTrack table;
        // The second note lasts 100 frames at its own step, for example from 1 to 4 s at 0.03 s,
        // so that its length agrees with its body.
        table.notes = {FixtureNote{0.0f, 1.0f, true, 0, 100}, FixtureNote{1.0f, 1.0f + 100 * row.secondStep, true, 0, 100}};
        const int32_t t = AddTrack(table);
        // The bodies get their steps here by hand, because the check compares the bodies and the
        // fixture's notes name only a frame count.
        NoteAt(t, 0).part.body->timeStep = 0.01f;
        NoteAt(t, 1).part.body->timeStep = row.secondStep;
        Select({0, 1});
        EXPECT_EQ(JoinCheckTimeSteps(nullptr, true), row.expected) << "the join check judged the steps wrongly";
        // A refusal shows exactly one message, and a pass shows none.
        EXPECT_EQ(ShownMessageCount(), row.expected == kJoinCheckOk ? 0u : 1u) << "the mismatch was not explained";
    }
    Select({0});
    EXPECT_EQ(JoinCheckTimeSteps(nullptr, false), kJoinCheckTooFewNotes) << "one note passed the join check";
}

TEST_F(NoteEditingCommands, PlaybackRangeStartsNoEarlierThanZero) {
    AddTrack(BodilessTrack({1.0f, 2.0f}, 0.5f));
    // Makes the playback range come from the selection's times instead of its notes.
    SelectionByTimeRange = true;
    NoteSelectionSet->start = -0.2f;
    NoteSelectionSet->end = 1.0f;
    EXPECT_EQ(PlaybackRangeStart(false), 0.0f) << "playback would start before the track";
    EXPECT_EQ(PlaybackRangeEnd(), 1.0f) << "playback would not end at the range's end";
    SelectionByTimeRange = false;
    // The old time range is still stored but no longer chosen. The notes are given as 1, 0, so the
    // start must come from the earliest one, 1 s, and the end from the latest one, 2 + 0.5 = 2.5
    // s.
    Select({1, 0});
    EXPECT_EQ(PlaybackRangeStart(false), 1.0f) << "playback does not start at the lowest selected note";
    EXPECT_EQ(PlaybackRangeEnd(), 2.5f) << "playback does not end at the highest selected note";
}

TEST_F(NoteEditingCommands, PlaybackAtTheTrackEndFallsBackToTheClickedBarLine) {
    const int32_t t = AddTrack(BodilessTrack({1.0f}, 0.5f));
    DLSetBarLine(0, t, 2.0f);
    DLSetBarLine(1, t, 4.0f);
    const PickedBars picked({0});  // bar line 0, at 2 s
    EXPECT_EQ(PlaybackStartOrBarMarker(), 2.0f) << "with nothing selected playback did not start at the clicked bar";
    EXPECT_EQ(PlaybackEndOrBarMarker(), 2.0f) << "with nothing selected playback did not end at the clicked bar";
    // The bar stays picked, so this shows that the marker is a fallback only and does not override
    // a selected note.
    Select({0});
    EXPECT_EQ(PlaybackStartOrBarMarker(), 1.0f) << "a selected note's start gave way to the clicked bar";
}

TEST_F(NoteEditingCommands, BarSpanOfTheSelection) {
    struct Row {
        const char* name;
        std::vector<uint32_t> selected;
        bool tolerance;
        float start, end;
        int32_t firstBar, barCount;
    };
    // Bar lines at 2, 4, 6 and 8 s from a start at 0, in 4/4: a beat is 0.5 s.
    const Row rows[] = {
        {"inside the first bar", {0}, false, 0.0f, 2.0f, 0, 1},
        {"inside the second bar", {2}, false, 2.0f, 4.0f, 1, 1},
        {"second and third bar", {2, 3}, false, 2.0f, 6.0f, 1, 2},
        {"a beat before the second bar", {1}, true, 2.0f, 4.0f, 1, 1},
        {"a beat before the second bar, strict", {1}, false, 0.0f, 2.0f, 0, 1},
    };
    const int32_t t = AddTrack(BodilessTrack({0.5f, 1.6f, 2.5f, 5.0f}, 0.1f));
    // The tolerance is one beat, so the beats per bar have to be known: 2 s / 4 = 0.5 s.
    DLTracks[t].timeSigNumerator = 4;
    for (uint32_t i = 0; i < 4; ++i) DLSetBarLine(i, t, 2.0f * static_cast<float>(i + 1));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Select(row.selected);
        float start = 0.0f;
        float end = 0.0f;
        int32_t first = 0;
        int32_t count = 0;
        SelectionBarSpan(&start, &end, &first, &count, row.tolerance, nullptr);
        EXPECT_EQ(start, row.start) << "the span starts at the wrong bar";
        EXPECT_EQ(end, row.end) << "the span ends at the wrong bar";
        EXPECT_EQ(first, row.firstBar) << "the first bar is wrong";
        EXPECT_EQ(count, row.barCount) << "the bar count is wrong";
    }
    Select({});
    float start = 0.0f;
    float end = 0.0f;
    // Preset to 9, which no row expects, so a value written for an empty selection would show.
    // Only the times are set to -1 in that case; the first bar keeps what the caller had.
    int32_t first = 9;
    int32_t count = 9;
    SelectionBarSpan(&start, &end, &first, &count, false, nullptr);
    EXPECT_EQ(start, -1.0f) << "an empty selection gave a span";
    EXPECT_EQ(first, 9) << "an empty selection changed the first bar";
}

TEST_F(NoteEditingCommands, RangeFromNotesCoversTheSelectedNotes) {
    AddTrack(BodilessTrack({1.0f, 2.0f, 4.0f}, 0.5f));
    NoteSelectionSet->start = 0.0f;
    NoteSelectionSet->end = 0.2f;
    Select({2, 1});
    // True drops the old range first: without that the start would stay at 0 instead of 2 s. The
    // end is that of note 2, 4 + 0.5 = 4.5 s.
    SelectionRangeFromNotes(true);
    EXPECT_EQ(NoteSelectionSet->start, 2.0f) << "the reset range does not start at the earliest selected note";
    EXPECT_EQ(NoteSelectionSet->end, 4.5f) << "the reset range does not end at the latest selected note";
    EXPECT_TRUE(SelectionByTimeRange) << "the range was not marked as chosen";

    NoteSelectionSet->start = 0.0f;
    NoteSelectionSet->end = 0.2f;
    Select({0});
    // False joins the old range with the notes: 0 to 0.2 s and 1 to 1.5 s become 0 to 1.5 s, gap
    // included.
    SelectionRangeFromNotes(false);
    EXPECT_EQ(NoteSelectionSet->start, 0.0f) << "widening moved the range's start";
    EXPECT_EQ(NoteSelectionSet->end, 1.5f) << "the range was not widened to the note";

    // Cleared by hand, because the calls above left it set and the last check would otherwise
    // prove nothing.
    SelectionByTimeRange = false;
    Select({});
    SelectionRangeFromNotes(true);
    EXPECT_EQ(NoteSelectionSet->end, -1.0f) << "an empty selection kept a range after the reset";
    EXPECT_TRUE(SelectionByTimeRange) << "the range was not marked as chosen without notes";
}

}  // namespace
