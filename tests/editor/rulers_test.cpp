// The rulers' texts: bar numbers and beat labels and where numbering starts, the tempo of a hovered
// bar line, the scale labels of the lower row and their hit list, frozen while a label is hovered, and
// the bar ruler band left empty with the time guide off. Texts go to a sink that measures every
// character as 7 points.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/view/editor_scroll_bars.h"
#include "editor/view/rulers.h"
#include "editor/view/view_furniture_hover.h"
#include "editor_song_fixture.h"
#include "gui/toolkit/gui_fonts.h"

namespace {

// One draw call as the sink received it. The rectangle is copied, and the font serves only as an
// identity to compare.
struct RulerText {
    std::string text;  // the text, characters above 0x7F as '?'
    Rect32 rect;
    uint32_t argb;
    FTFont* font;
};
// Global because the ruler text services are plain functions with no object to write to. Draw()
// empties it before drawing.
std::vector<RulerText> rulerTexts;

// Replacing characters above 0x7F lets tests compare plain strings; the hover mark, for one, shows
// up as "?".
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}
void SinkRulerDraw(FTFont* font, const char16_t* text, Rect32* rect, uint32_t /*flags*/, uint32_t argb) {
    rulerTexts.push_back(RulerText{Narrow(text), *rect, argb, font});
}
// Counts UTF-16 units at 7 points each, whatever the font: "1.2" is 21 wide and "Set Musical
// Scale" 119. Label positions therefore do not depend on installed fonts.
int32_t SinkRulerMeasure(FTFont* /*font*/, const char16_t* text) {
    int32_t n = 0;
    while (text[n] != 0) ++n;
    return 7 * n;
}

constexpr Rect32 kRulerView{0, 0, 700, 1000};
// Not passed to DrawRulers: it is where the tests expect the rulers to end, 40 above the view's
// bottom at 700. With the pitch height of 593 it puts the lower limit of the bar ruler band at 660
// - 593 = 67.
constexpr int32_t kRulerBottom = 660;
constexpr int32_t kRulerPitchHeight = 593;
// Stand-ins that tell the faces apart; the sink never reads them.
int boldTag = 0;
int regularTag = 0;

}  // namespace

// Runs the rulers over a song without notes, with the text services, fonts and hover state
// replaced. These are all globals, so what SetUp saves or sets, TearDown has to put back or clear.
class Rulers : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        MakeNotes({});
        previous = SetRulerTextServices(RulerTextServices{SinkRulerDraw, SinkRulerMeasure});
        savedBold = FontBold13;
        savedRegular = FontText13;
        FontBold13 = reinterpret_cast<FTFont*>(&boldTag);
        FontText13 = reinterpret_cast<FTFont*>(&regularTag);
        savedPitchBar = PitchScrollBarRect;
        PitchScrollBarRect = Rect32{};
        ShowTimeGuide = 1;
        HoverBarLine = -1;
        HoverScaleLabel = HoverMarkerLabel = -1;
        // The label lists are global and filled by drawing; emptied here so that a count seen in a
        // test comes from its own Draw().
        ScaleRowLabels.count = MarkerLabels.count = 0;
        ViewHover = FurnitureHover{};
    }
    void TearDown() override {
        SetRulerTextServices(previous);
        FontBold13 = savedBold;
        FontText13 = savedRegular;
        PitchScrollBarRect = savedPitchBar;
        ShowTimeGuide = 0;
        HoverBarLine = -1;
        HoverScaleLabel = HoverMarkerLabel = -1;
        ScaleRowLabels.count = MarkerLabels.count = 0;
        ViewHover = FurnitureHover{};
        // Done while the song's track is still there, before the base fixture is torn down.
        DLTracks[DLCurrentTrack].scaleSegmentCount = 0;
        EditorSong::TearDown();
    }
    // Returns a copy, so the texts of an earlier frame can still be read after another Draw().
    static std::vector<RulerText> Draw() {
        rulerTexts.clear();
        DrawRulers(700, kRulerView, kRulerView, kRulerPitchHeight, ViewZoomX * 32.0, 1.0f);
        return rulerTexts;
    }
    // The texts drawn in the bar ruler band, left to right.
    static std::vector<std::string> BandTexts(const std::vector<RulerText>& texts) {
        std::vector<RulerText> band;
        for (const RulerText& t : texts) {
            // A text belongs to the band if its rectangle ends at 67 or higher up; the scale
            // labels in the row below the pitch area do not pass.
            if (t.rect.bottom <= kRulerBottom - kRulerPitchHeight) band.push_back(t);
        }
        // Sorting makes the result independent of the order in which lines, beats and tempo are
        // drawn. Texts with the same left edge may come out in either order.
        std::sort(band.begin(), band.end(), [](const RulerText& a, const RulerText& b) { return a.rect.left < b.rect.left; });
        std::vector<std::string> out;
        for (const RulerText& t : band) out.push_back(t.text);
        return out;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static DLTrack& Track() { return DLTracks[DLCurrentTrack]; }
    // Bar lines every `length` seconds from `start`, with the numerator given.
    static void Bars(float start, float length, uint16_t numerator) {
        Track().startTime = start;
        // Entry 0 is the first bar line after the track's start, not the start itself: start 0 and
        // length 2 give 2, 4, up to 20 s.
        for (uint32_t i = 0; i < 10; ++i) Track().tables->barLineTimes[i] = start + length * static_cast<float>(i + 1);
        Track().timeSigNumerator = numerator;
    }

    RulerTextServices previous{};
    FTFont* savedBold = nullptr;
    FTFont* savedRegular = nullptr;
    Rect32 savedPitchBar{};
};

TEST_F(Rulers, BarsAreNumberedFromOneUnlessTheTrackStartsWellBeforeTimeZero) {
    Bars(0.0f, 2.0f, 4);
    std::vector<std::string> band = BandTexts(Draw());
    // Guards the begin() + 5 below, which would run past the end of a shorter list.
    ASSERT_GE(band.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(band.begin(), band.begin() + 5),
              (std::vector<std::string>{"1", "1.2", "1.3", "1.4", "2"}))
        << "a track starting at 0 labels its start 1, the beats 1.2 to 1.4 and its first bar line 2";
    Bars(-0.25f, 2.0f, 4);  // half a beat before time 0
    band = BandTexts(Draw());
    ASSERT_GE(band.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(band.begin(), band.begin() + 5),
              (std::vector<std::string>{"0", "0.2", "0.3", "0.4", "1"}))
        << "a track starting half a beat early does not number its first bar 0";
}

TEST_F(Rulers, AHoveredBarLineShowsTheTempoOfItsBar) {
    struct Case {
        uint16_t numerator;
        float length;
        std::string tempo;
    };
    // A numerator of 6 counts as two beats for the tempo: 2 * 60 / 1.5 = 80, where six beats would
    // give 240. A numerator of 4 counts in full: 4 * 60 / 2 = 120.
    for (const Case& c : {Case{6, 1.5f, "80 BPM"}, Case{4, 2.0f, "120 BPM"}}) {
        Bars(0.0f, c.length, c.numerator);
        // All the bars have one length, so the expected tempo is the same whichever side of the
        // line is measured.
        HoverBarLine = 1;
        EXPECT_TRUE(Has(BandTexts(Draw()), c.tempo)) << c.numerator << " beats in " << c.length << " s: no " << c.tempo;
        HoverBarLine = -1;
        EXPECT_FALSE(Has(BandTexts(Draw()), c.tempo)) << "a tempo shown with no bar line hovered";
    }
}

TEST_F(Rulers, WithTheTimeGuideOffTheBarRulerBandIsEmptyButTheScaleLabelStays) {
    ShowTimeGuide = 0;
    const std::vector<RulerText> texts = Draw();
    EXPECT_TRUE(BandTexts(texts).empty()) << "the bar ruler band shows texts with the time guide off";
    // Exactly one entry: drawing the label also registers it for hovering, and the time guide does
    // not govern that.
    ASSERT_EQ(ScaleRowLabels.count, 1u) << "the scale label at the left is not registered";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const RulerText& t) { return t.text == "Set Musical Scale"; }))
        << "a track without scale segments does not offer to set a scale";
}

TEST_F(Rulers, TheScaleLabelGivesWayToTheTempoOfBarLineZero) {
    HoverBarLine = 0;
    const std::vector<RulerText> texts = Draw();
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const RulerText& t) { return t.text == "Set Musical Scale"; }))
        << "the scale label is drawn while bar line 0's tempo needs its place";
}

TEST_F(Rulers, AHoveredScaleLabelFreezesItsListAndIsDrawnBoldWithItsMark) {
    // Two segments and the pointer in the lower ruler row: the segment labels and "Set Scale" labels.
    DLTrackTables* tables = Track().tables;
    tables->scaleSegments[0] = ScaleSegment{};
    tables->scaleSegments[0].startBarLine = 2;
    tables->scaleSegments[1] = ScaleSegment{};
    tables->scaleSegments[1].startBarLine = 4;
    Track().scaleSegmentCount = 2;
    ViewHover.levelSection = 1;
    std::vector<RulerText> texts = Draw();
    const uint32_t registered = ScaleRowLabels.count;
    // Also guarantees that entry 1, read and hovered below, exists.
    ASSERT_GE(registered, 3u) << "the left label, the segments' labels and the Set Scale labels were expected";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const RulerText& t) { return t.text == "Set Scale"; }))
        << "no Set Scale label while the pointer is in the lower ruler row";
    // A copy and not a reference, since later draws may rewrite the entry it is compared with.
    const RulerLabel before = ScaleRowLabels.entries[1];
    HoverScaleLabel = 1;
    // Moves the view while label 1 is hovered. Entry 1 must keep its old rectangle, though the
    // labels themselves are drawn for the new scroll.
    ViewScrollX = 40.0f;  // the labels move
    texts = Draw();
    EXPECT_EQ(ScaleRowLabels.count, registered) << "the hit list changed while a label was hovered";
    EXPECT_EQ(ScaleRowLabels.entries[1].rect.left, before.rect.left) << "the hovered entry moved";
    // The bold face alone is not enough to find the label, so its row is checked too: the
    // rectangle's top must be at 660 - 3 = 657.
    const auto bold = std::find_if(texts.begin(), texts.end(), [](const RulerText& t) {
        return t.font == reinterpret_cast<FTFont*>(&boldTag) && t.rect.top == kRulerBottom - 3;
    });
    // Must stop the test on a miss, because the next check reads through the iterator.
    ASSERT_NE(bold, texts.end()) << "the hovered label is not drawn in the bold face";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const RulerText& t) {
        return t.text == "?" && t.rect.left == bold->rect.right + 2;
    })) << "no hover mark right of the hovered label";
    // The scroll of 40 is still in force, so once nothing is hovered a rebuilt list has to place
    // entry 1 elsewhere. This also shows that the equality above came from the freeze.
    HoverScaleLabel = -1;
    Draw();
    EXPECT_NE(ScaleRowLabels.entries[1].rect.left, before.rect.left) << "the list did not follow the labels again";
}
