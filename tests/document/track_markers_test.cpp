// Markers of a track: kept sorted by bar position, replaced at an equal position, removed, renamed and
// named through the prompt within 1 to 63 characters, and jumped to from the view's left edge.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/activation/fep_activation.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_view_hooks.h"
#include "document/timing/markers.h"
#include "document/notes/note_command_hooks.h"
#include "document/view_ranges.h"
#include "fep_owned_track_fixture.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"

namespace {

// The prompt's answers in turn; an answer that is not ok is Cancel.
struct MarkerAnswer {
    bool ok;
    std::u16string text;
};
// MarkerPrompt takes answers from the front, one per prompt. An empty queue counts as Cancel, so
// code that asks again after a refusal still comes to an end.
std::deque<MarkerAnswer> markerAnswers;
std::vector<std::u16string> offeredNames;  // the default text each prompt showed

// Stands in for the text prompt. The buffer carries the default text in and the answer out, so the
// default has to be recorded before anything is written. On Cancel the buffer keeps the default
// text.
bool MarkerPrompt(const char16_t*, char16_t* text, uint32_t capacity) {
    offeredNames.push_back(text);
    if (markerAnswers.empty()) return false;
    const MarkerAnswer answer = markerAnswers.front();
    markerAnswers.pop_front();
    if (!answer.ok) return false;
    // One unit is kept back for the terminator, so capacity must be at least 1. With room for 10
    // units, a 12-unit answer is cut to 9.
    const size_t n = std::min<size_t>(answer.text.size(), capacity - 1);
    answer.text.copy(text, n);
    text[n] = 0;
    return true;
}

// The view: 4 x 32 = 128 pixels a second (the fixture's zoom); scrolling puts the asked time at the
// left edge.
FepViewHooks ViewHooks() {
    // Starting from the hooks InstalledHook returns means only this one member differs; the others
    // stay as they were.
    FepViewHooks hooks = InstalledHook(SetFepViewHooks);
    hooks.activate = FepActivate;
    return hooks;
}
NoteCommandHooks ScrollHooks() {
    NoteCommandHooks hooks = InstalledHook(SetNoteCommandHooks);
    // Turns seconds into pixels at the fixture's zoom: a start of 5 s gives a scroll position of
    // 640. The second argument is ignored.
    hooks.scrollToTime = [](float start, float) { ViewScrollX = start * 128.0f; };
    return hooks;
}
FepCutHooks MarkerPromptHooks() {
    FepCutHooks hooks = InstalledHook(SetFepCutHooks);
    hooks.promptForText = MarkerPrompt;
    return hooks;
}

// The hook members are constructed before SetUp runs and destroyed after TearDown, so the
// replacements cover both. The zoom, the scroll position and the two prompt queues are globals,
// which SetUp has to put into a known state for each test.
class TrackMarkers : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        markerAnswers.clear();
        offeredNames.clear();
        // Saved before being overwritten, because both values are globals that outlive the test;
        // TearDown puts them back.
        savedZoom_ = ViewZoomX;
        savedScroll_ = ViewScrollX;
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        ClearShownMessages();
        FixtureTrack table;
        track_ = AddTrack(table, true);
        SetBarLines(track_, {2.0f, 4.0f, 6.0f, 8.0f});
    }
    void TearDown() override {
        ViewZoomX = savedZoom_;
        ViewScrollX = savedScroll_;
        FepOwnedTrackFixture::TearDown();
    }
    // Reads the markers in stored order without sorting, so comparing the result also checks the
    // order.
    std::vector<float> Positions() const {
        std::vector<float> out;
        for (uint16_t i = 0; i < DLTracks[track_].markerCount; ++i) out.push_back(DLTracks[track_].markers[i].position);
        return out;
    }
    std::u16string NameAt(uint16_t i) const { return DLTracks[track_].markers[i].name; }

    int32_t track_ = -1;
    float savedZoom_ = 0.0f;
    float savedScroll_ = 0.0f;
    ScopedHook<FepCutHooks> prompt_{SetFepCutHooks, MarkerPromptHooks()};
    ScopedHook<FepViewHooks> view_{SetFepViewHooks, ViewHooks()};
    ScopedHook<NoteCommandHooks> scroll_{SetNoteCommandHooks, ScrollHooks()};
};

TEST_F(TrackMarkers, MarkersStaySortedAndAnEqualPositionReplaces) {
    struct Row {
        const char* name;
        float position;
        const char16_t* text;
        std::vector<float> positions;
        uint16_t renamed;  // index whose name must now be text
    };
    const Row rows[] = {
        {"first marker", 4.0f, u"four", {4.0f}, 0},
        {"before it", 2.5f, u"two and a half", {2.5f, 4.0f}, 0},
        {"between them", 3.0f, u"three", {2.5f, 3.0f, 4.0f}, 1},
        {"the same position again", 4.0f, u"four again", {2.5f, 3.0f, 4.0f}, 2},
    };
    // The rows share one track and build on each other, so their order matters: the last row
    // replaces the 4.0 marker that the first one added.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Track -1 means the current track, which SetUp made track_.
        ASSERT_TRUE(MarkerAdd(row.text, kMarkerColour, -1, row.position)) << "the marker was refused";
        EXPECT_EQ(Positions(), row.positions) << "the markers are not in bar order";
        EXPECT_EQ(NameAt(row.renamed), row.text) << "the marker does not carry its name";
    }
    // The table holds a single track, so index 7 names none.
    EXPECT_FALSE(MarkerAdd(u"nowhere", kMarkerColour, 7, 1.0f)) << "a marker was added to a missing track";

    // Index 1 is the marker at 3.0. Two markers remain afterwards, which makes index 2 the first
    // one past the end.
    EXPECT_TRUE(MarkerRemove(1, -1));
    EXPECT_EQ(Positions(), (std::vector<float>{2.5f, 4.0f})) << "removing the middle marker lost another";
    EXPECT_FALSE(MarkerRemove(2, -1)) << "a marker past the end was removed";
}

TEST_F(TrackMarkers, NamesNeedOneTo63Characters) {
    struct Row {
        const char* name;
        std::u16string answer;
        bool accepted;
    };
    const Row rows[] = {
        {"63 characters", std::u16string(63, u'a'), true},
        {"64 characters", std::u16string(64, u'b'), false},
        {"empty", u"", false},
        {"one character", u"x", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An accepted name uses only the first answer. A refused one leads to a second prompt, and
        // the Cancel waiting there makes the call return false.
        markerAnswers = {{true, row.answer}, {false, u""}};
        ClearShownMessages();
        char16_t name[kMarkerNameUnits] = {};
        EXPECT_EQ(MarkerNamePrompt(u"Enter name for marker:", u"New Marker", name), row.accepted)
            << "the name was judged wrongly";
        if (row.accepted) {
            EXPECT_EQ(std::u16string(name), row.answer) << "the accepted name was changed";
            EXPECT_TRUE(ShownMessages().empty()) << "a valid name was refused with a message";
        } else {
            EXPECT_EQ(LastShownMessage(), u"Please enter a marker name between 1 and 64 characters long");
            // The last recorded default is that of the second prompt. Had there been no second
            // prompt, it would still be "New Marker".
            EXPECT_EQ(offeredNames.back(), u"") << "the refused name was offered again";
        }
    }
}

TEST_F(TrackMarkers, AddingAtATimeAsksForANameAndRenamingKeepsThePosition) {
    markerAnswers = {{true, u"Chorus"}};
    // 5 s lies halfway between the second line at 4 s and the third at 6 s, hence position 2.5.
    MarkerAddAt(5.0f);
    ASSERT_EQ(Positions(), (std::vector<float>{2.5f})) << "the marker is not at the bar position of 5 s";
    EXPECT_EQ(offeredNames.front(), u"New Marker") << "the prompt did not offer the default name";
    EXPECT_EQ(NameAt(0), u"Chorus");

    markerAnswers = {{true, u"Bridge"}};
    MarkerRename(0);
    EXPECT_EQ(offeredNames.back(), u"Chorus") << "renaming did not offer the marker's name";
    EXPECT_EQ(NameAt(0), u"Bridge") << "the marker was not renamed";
    // Cancel must leave both the name and the position alone.
    markerAnswers = {{false, u""}};
    MarkerRename(0);
    EXPECT_EQ(NameAt(0), u"Bridge") << "a cancelled rename changed the marker";
    EXPECT_EQ(Positions(), (std::vector<float>{2.5f}));
}

TEST_F(TrackMarkers, GoingToMarkersFromTheLeftEdge) {
    // Markers at bar positions 1, 2.5 and 3: times 2, 5 and 6 s (128 pixels a second).
    for (float position : {1.0f, 2.5f, 3.0f}) ASSERT_TRUE(MarkerAdd(u"m", kMarkerColour, -1, position));
    struct Row {
        const char* name;
        float leftTime;
        int32_t direction;
        // Checked as negative, which works because real targets here are times of 2 s or later.
        float expected;  // the new left edge time; -1: nothing happens
    };
    // The left edge at 4.99 s is pixel 638.72 and the marker at 5 s is pixel 640. That is 1.28
    // pixels ahead, inside the 8-pixel limit, so going forward passes on to 6 s. From 3 s the same
    // marker is 256 pixels away and is taken. Past the last marker, "forward" moves the view back
    // to it.
    const Row rows[] = {
        {"back before every marker: nothing", 1.0f, -1, -1.0f},
        {"back from between markers", 5.5f, -1, 5.0f},
        {"back from a marker skips it", 5.0f, -1, 2.0f},
        {"forward past a marker within 8 pixels", 4.99f, 1, 6.0f},
        {"forward to the next marker", 3.0f, 1, 5.0f},
        {"forward past the last marker: the last", 7.0f, 1, 6.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set anew for each row, so no row depends on where the one before left the view.
        ViewScrollX = row.leftTime * 128.0f;
        const float result = MarkerGoTo(row.direction);
        if (row.expected < 0.0f) {
            EXPECT_EQ(result, -1.0f) << "the view moved without a target";
            EXPECT_FLOAT_EQ(ViewScrollX, row.leftTime * 128.0f);
        } else {
            EXPECT_NEAR(ViewScrollX / 128.0f, row.expected, 1e-4) << "the view went to the wrong marker";
            // The return value is in pixels, like ViewScrollX, not in seconds.
            EXPECT_EQ(result, ViewScrollX) << "the new scroll position was not returned";
        }
    }
}

}  // namespace
