// The boxes of note groups: the header's strength as the group is shown and hidden (a fade in, a fade
// out from where it was), a selected header, a folded group's band, groups without extent, the fold
// animation's fade and rise, and the labels that stage 3 makes room for and stage 4 queues.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "platform/timed_status.h"
#include "editor/effects/effect_label_queue.h"
#include "editor/notes/note_group_frames.h"
#include "editor_song_fixture.h"
#include "gui/frame_readouts.h"
#include "gui/toolkit/lower_band.h"
#include "recorded_shapes.h"

namespace {

// The order is top, left, bottom, right, so the view is 1000 points wide and 700 high.
constexpr Rect32 kFramesView{0, 0, 700, 1000};
// Times here count in hundredths of a second. 1000 leaves room to place events up to 100 earlier
// without going below 0, and makes a time of 0 long past.
constexpr int32_t kNow = 1000;

}  // namespace

// Draws one boxed group over two notes and reads back the recorded shapes. Drawing also depends on
// globals such as the lower band, the last fold click and the label queue, so SetUp gives them
// known values and TearDown puts the saved ones back. Tests then change the group's flags and
// times directly and draw again.
class NoteGroupFrames : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        MakeNotes({{1.0f, 0.5f, false}, {2.0f, 0.5f, false}});
        Select({0, 1});
        group = NoteGroupCreate(NoteSelectionSet, 0, 1, u"Verse");
        ASSERT_NE(group, nullptr) << "the fixture's group was not made";
        group->flags = kGroupBoxed;
        group->placementStart = 1.0f;
        group->placementEnd = 2.5f;
        group->lowPitch = 50.0f;
        group->highPitch = 60.0f;
        // Colour channels are 16 bits wide with the visible value in the upper byte: 200, 100 and
        // 50 are 0xC8, 0x64 and 0x32, which the drawn shapes show as 0xC86432.
        group->colour[0] = 200 << 8;
        group->colour[1] = 100 << 8;
        group->colour[2] = 50 << 8;
        // By their use in these tests, hoverStart holds when the group was last shown and
        // firstSeen when it was hidden, with 0xFFFFFFFF for not hidden.
        group->hoverStart = 0;
        group->firstSeen = 0;  // hidden long ago
        ViewPitchRange[0] = 24.0f;
        ViewPitchRange[1] = 97.0f;
        savedBand = LowerBandRect;
        LowerBandRect = Rect32{660, 0, 700, 1000};
        savedClick = NoteGroupLastClickTime;
        // No fold click has happened, so no fold animation shifts or fades the boxes unless a test
        // starts one.
        NoteGroupLastClickTime = -1;
    }
    void TearDown() override {
        LowerBandRect = savedBand;
        NoteGroupLastClickTime = savedClick;
        ClearEffectLabels();
        EditorSong::TearDown();
    }
    // The shapes of stage 1 at now.
    std::vector<Shape> Boxes(int32_t now = kNow) {
        // The shape count keeps growing over a test. Reading from the count before the call
        // returns only the shapes of this drawing, so one test can compare several.
        const uint32_t before = shapes.count;
        DrawNoteGroupFrames(&shapes.count, 1, 700, 593, kFramesView, now, 128.0);
        return RecordedShapes::Read(shapes.count, before);
    }
    static uint32_t HeaderAlpha(const std::vector<Shape>& drawn) {
        uint32_t alpha = 0;
        // The header is never weaker than the body's 48 in these cases, so the greatest strength
        // among the shapes is the header's. At rest both are 48 and the result is the same.
        for (const Shape& s : drawn) alpha = std::max(alpha, s.Alpha());
        return alpha;
    }

    NoteGroupNode* group = nullptr;
    RecordedShapes shapes;
    Rect32 savedBand{};
    int32_t savedClick = -1;
};

TEST_F(NoteGroupFrames, TheHeaderFadesInWhenShownAndBackWhenHidden) {
    struct Case {
        std::string name;
        uint16_t flags;
        uint32_t shownAt;
        uint32_t hiddenAt;  // 0xFFFFFFFF while shown
        int32_t now;
        uint32_t header;
    };
    const uint16_t shown = kGroupBoxed | kGroupHovered;
    // The rows fit a change of 2 per hundredth: 68 after 20 hundredths and 108, the full strength,
    // after 40. A group hidden after 25 would stand at 78 and is back at 68 five hundredths later,
    // so the fade out starts from the strength reached and not from the full one. With
    // kGroupHoverReachesUp, 10 hundredths are already enough for full strength, and a selected
    // group has it whatever its times say.
    const std::vector<Case> cases = {
        {"hidden long ago", kGroupBoxed, 0, 10, kNow, 48},
        {"shown 40 hundredths", shown, kNow - 40, 0xFFFFFFFF, kNow, 108},
        {"shown 20 hundredths", shown, kNow - 20, 0xFFFFFFFF, kNow, 68},
        {"hovered 10 hundredths", shown | kGroupHoverReachesUp, kNow - 10, 0xFFFFFFFF, kNow, 108},
        {"hidden halfway in, 5 later", kGroupBoxed, kNow - 30, kNow - 5, kNow, 68},
        {"hidden halfway in, 15 later", kGroupBoxed, kNow - 40, kNow - 15, kNow, 48},
        {"hidden at full, 30 later", kGroupBoxed, kNow - 100, kNow - 30, kNow, 48},
        {"selected", kGroupBoxed | kGroupSelected, 0, 10, kNow, 108},
    };
    for (const Case& c : cases) {
        group->flags = c.flags;
        group->hoverStart = c.shownAt;
        group->firstSeen = c.hiddenAt;
        const std::vector<Shape> drawn = Boxes(c.now);
        ASSERT_FALSE(drawn.empty()) << c.name << ": nothing drawn";
        EXPECT_EQ(HeaderAlpha(drawn), c.header) << c.name << ": the header's strength";
        // The body is the first shape drawn, and its strength stays the same through every fade of
        // the header.
        EXPECT_EQ(drawn.front().Alpha(), 48u) << c.name << ": the body's strength";
        EXPECT_EQ(drawn.front().Rgb(), 0xC86432u) << c.name << ": the group's colour";
    }
    group->flags = shown;
    group->firstSeen = 5;
    // The shapes do not matter here. The call is made for its effect on the group: drawing a shown
    // group clears its hide time, so the next hiding starts from a fresh one.
    Boxes();
    EXPECT_EQ(group->firstSeen, 0xFFFFFFFFu) << "a shown group kept a hide time";
}

TEST_F(NoteGroupFrames, FoldedGroupsAreTheirHeaderAndGroupsWithoutExtentOrNestedInAFoldAreNotDrawn) {
    const std::vector<Shape> open = Boxes();
    float openBottom = 0.0f;
    for (const Shape& s : open) openBottom = std::max(openBottom, s.y1);
    group->flags = kGroupBoxed | kGroupFolded;
    // The start values lie outside the view on the far side, so the first shape replaces both.
    float top = 1e9f;
    float bottom = 0.0f;
    for (const Shape& s : Boxes()) {
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y1);
    }
    EXPECT_NEAR(bottom - top, 20.0f, 1.0f) << "a folded group is not a 20-point band";
    EXPECT_LT(bottom, openBottom) << "the folded band reaches as low as the open box";
    // This flag marks a group hidden inside a folded one. It is tested without kGroupFolded, so
    // the empty result comes from this flag alone.
    group->flags = kGroupBoxed | kGroupDrawnFolded;
    EXPECT_TRUE(Boxes().empty()) << "a group nested in a folded group was drawn";
    group->flags = kGroupBoxed;
    group->highPitch = 0.0f;
    EXPECT_TRUE(Boxes().empty()) << "a group without pitch extent was drawn";
}

TEST_F(NoteGroupFrames, ANestedGroupFadesAndRisesWithTheFold) {
    // The box is drawn once at rest, as the reference for the 32-point rise.
    const std::vector<Shape> still = Boxes();
    group->flags = kGroupBoxed | kGroupDrawnHighlighted;
    NoteGroupLastClickTime = kNow;
    NoteGroupFoldMode = true;
    // The animation runs for 10 hundredths, as the halfway point at 5 below shows, so 15 is past
    // its end and the values must hold at their last ones.
    const std::vector<Shape> folding = Boxes(kNow + 15);  // the fold has ended: faded out, 32 points up
    ASSERT_FALSE(folding.empty());
    EXPECT_EQ(folding.front().Alpha(), 0u) << "the body did not fade with the fold";
    EXPECT_NEAR(folding.front().y, still.front().y - 32.0f, 1.0f) << "the box did not rise 32 points";
    uint32_t alpha = 200;
    NoteGroupFoldMode = false;
    // The function changes the strength in place and returns the rise in points. Halfway through,
    // 200 becomes 100 and the rise is 16 of 32.
    EXPECT_FLOAT_EQ(GroupFadeAlpha(&alpha, kNow + 5), 16.0f) << "halfway through an unfold";
    EXPECT_EQ(alpha, 100u);
}

TEST_F(NoteGroupFrames, StageThreeMakesRoomForThreeLabelsAndStageFourQueuesThem) {
    const uint32_t savedTick = TimedStatusTick;
    const int32_t savedCredits = CreditsShownAt;
    // A recent status text keeps the labels from being queued, so its time is set far back before
    // the first drawing. Both values are saved and put back, since other tests share them.
    TimedStatusTick = 0;  // no status text for a long while
    CreditsShownAt = -1;
    ClearEffectLabels();
    // Stage 3 only counts the labels to come and stage 4 fills them in, so stage 3 has to run
    // first after each clearing of the queue.
    DrawNoteGroupFrames(&shapes.count, 3, 700, 593, kFramesView, kNow, 128.0);
    EXPECT_EQ(EffectLabelQueue.count, 3u) << "room for the caret, the name and the number";
    DrawNoteGroupFrames(&shapes.count, 4, 700, 593, kFramesView, kNow, 128.0);
    ASSERT_FALSE(EffectLabelQueue.labels.empty()) << "a group hidden long ago lost its labels";
    EXPECT_EQ(EffectLabelQueue.labels.back().argb >> 24, 192u) << "a hidden group's label is not readable at 192";
    EXPECT_NE(EffectLabelQueue.labels.front().text[0], char16_t{0xF0D7}) << "a group not hovered shows a caret";
    ClearEffectLabels();
    DrawNoteGroupFrames(&shapes.count, 3, 700, 593, kFramesView, kNow, 128.0);
    group->flags = kGroupBoxed | kGroupHovered | kGroupHoverReachesUp;
    // 50 hundredths are past the end of the fade in, so the labels are drawn for a fully shown
    // group.
    group->hoverStart = kNow - 50;
    DrawNoteGroupFrames(&shapes.count, 4, 700, 593, kFramesView, kNow, 128.0);
    ASSERT_FALSE(EffectLabelQueue.labels.empty()) << "no label queued";
    // Stage 4 must not queue more labels than stage 3 made room for.
    EXPECT_LE(EffectLabelQueue.labels.size(), 3u);
    const std::u16string caret(EffectLabelQueue.labels.front().text);
    EXPECT_EQ(caret, std::u16string(1, char16_t{0xF0D7})) << "a hovered open group shows the down caret first";
    const std::u16string number(EffectLabelQueue.labels.back().text);
    const std::string digits = "#" + std::to_string(group->id);
    // The digits are plain ASCII, so widening each character gives the right UTF-16 text.
    EXPECT_EQ(number, std::u16string(digits.begin(), digits.end())) << "the number label";
    ClearEffectLabels();
    TimedStatusTick = GetTickCount();
    // The status time now comes from the running tick count, so the drawing gets the running time
    // too. The fixed kNow has no relation to it.
    DrawNoteGroupFrames(&shapes.count, 3, 700, 593, kFramesView, static_cast<int32_t>(GetTime100ths()), 128.0);
    EXPECT_EQ(EffectLabelQueue.count, 0u) << "labels made room for while a status text is fresh";
    TimedStatusTick = savedTick;
    CreditsShownAt = savedCredits;
}
