// The readouts the frame writes: the status readout's rules in their order as strings, the level
// readout, the scroll-bar thumb's alpha, the progress band's fade over time and past 50 %, and the
// credits text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "document/notes/note_names.h"
#include "gui/frame_readouts.h"
#include "gui/toolkit/view_rects.h"

namespace {

// A current track of 60 s showing 10-20 s, the pointer over a note, nothing else going on.
StatusReadoutInputs Hovering() {
    StatusReadoutInputs in{};
    in.validTrack = true;
    in.duration = 60.0f;
    in.pointerStatus = u"C4";
    // The text the last rule falls back to; a row that expects anything else shows that an earlier
    // rule applied.
    in.left = u"0:12.50";
    in.right = u"";
    // Ten seconds since either scroll keeps both scroll rules out of the way; the rows that want
    // them set 300 ms.
    in.sinceTimeScrollMs = 10000;
    in.sincePitchScrollMs = 10000;
    in.viewTimeStart = 10.0f;
    in.viewTimeEnd = 20.0f;
    // The frequency and pitch limits describe the same range: 110 Hz is note 45 (A2) and 1760 Hz
    // is note 93 (A6). The display mode decides which pair is shown.
    in.freqLow = 110.0f;
    in.freqHigh = 1760.0f;
    in.pitchLow = 45.0f;
    in.pitchHigh = 93.0f;
    // The cut range feeds the time-range hover and the selection range feeds the time selection.
    // Their values differ, so a mix-up would show in the text.
    in.cutStart = 2.0f;
    in.cutEnd = 4.0f;
    in.selectionStart = 1.0f;
    in.selectionEnd = 3.5f;
    in.selectionFreqLow = 200.0f;
    in.selectionFreqHigh = 800.0f;
    return in;
}

// Composes into a fixed buffer whose size is given in characters, not bytes. The return builds a
// string up to the terminator, so the composer has to terminate the text even when it is empty.
std::u16string Status(const StatusReadoutInputs& in) {
    char16_t text[256];
    ComposeStatusReadout(in, text, 256);
    return text;
}

template <typename Change>
StatusReadoutInputs ReadoutsWith(Change change) {
    // Each call starts from a fresh baseline, so no change leaks from one row into the next.
    StatusReadoutInputs in = Hovering();
    change(in);
    return in;
}

TEST(StatusReadout, TheFirstRuleThatAppliesGivesTheText) {
    struct Row {
        const char* situation;
        StatusReadoutInputs inputs;
        // Held as a string rather than a pointer so that EXPECT_EQ compares the characters and not
        // addresses.
        std::u16string text;
    };
    // The rows start from a hover that would show 0:12.50 and change just enough to trigger
    // another rule. Without a pointer text the visible time range is shown, the same text a recent
    // horizontal scroll or a thumb drag gives. Frequencies are written as 110.0 Hz but 1760 Hz, so
    // the number of decimals depends on the size.
    const Row rows[] = {
        {"no current track", ReadoutsWith([](StatusReadoutInputs& i) { i.validTrack = false; }), u""},
        {"an empty track", ReadoutsWith([](StatusReadoutInputs& i) { i.duration = 0.0f; }), u""},
        {"no hover text", ReadoutsWith([](StatusReadoutInputs& i) { i.pointerStatus = u""; }), u"0:10.00-0:20.00"},
        {"a wheel scroll of the time axis 300 ms ago",
         ReadoutsWith([](StatusReadoutInputs& i) { i.sinceTimeScrollMs = 300; }), u"0:10.00-0:20.00"},
        {"the horizontal thumb dragged", ReadoutsWith([](StatusReadoutInputs& i) { i.horizontalThumbDragged = true; }),
         u"0:10.00-0:20.00"},
        {"a wheel scroll of the pitch axis 300 ms ago",
         ReadoutsWith([](StatusReadoutInputs& i) { i.sincePitchScrollMs = 300; }), u"A2-A6"},
        {"the vertical thumb dragged in frequency display",
         ReadoutsWith([](StatusReadoutInputs& i) { i.verticalThumbDragged = i.frequencyDisplay = true; }),
         u"110.0 Hz-1760 Hz"},
        {"a file being opened", ReadoutsWith([](StatusReadoutInputs& i) {
             i.opening = true;
             // Rounded to the nearest percent: 42.6 becomes 43, where truncation would give 42.
             i.openingFraction = 0.426f;
         }),
         u"Opening 43 %"},
        {"a right-hand hover text", ReadoutsWith([](StatusReadoutInputs& i) { i.right = u"0:13.00"; }), u"0:12.50-0:13.00"},
        {"a right-hand hover text over the ruler", ReadoutsWith([](StatusReadoutInputs& i) {
             i.right = u"0:13.00";
             // Over the ruler the right-hand text is dropped although it is set, leaving the left
             // one alone.
             i.rulerHovered = true;
         }),
         u"0:12.50"},
        {"a bar line hovered", ReadoutsWith([](StatusReadoutInputs& i) {
             i.barLineHovered = true;
             i.barLineTime = 8.0f;
         }),
         u"0:08.00"},
        {"a time-range hover", ReadoutsWith([](StatusReadoutInputs& i) { i.timeRangeHovered = true; }), u"0:02.00-0:04.00"},
        {"a time-range hover of an empty range", ReadoutsWith([](StatusReadoutInputs& i) {
             i.timeRangeHovered = true;
             // The range is 0.5 ms long, less than the hundredths shown, so a single time appears
             // instead of two equal ones.
             i.cutEnd = 2.0005f;
         }),
         u"0:02.00"},
        {"a time-range hover without a range", ReadoutsWith([](StatusReadoutInputs& i) {
             i.timeRangeHovered = true;
             // A negative end means there is no range; the result is empty text, not the left
             // hover text.
             i.cutEnd = -1.0f;
         }),
         u""},
        {"a time selection", ReadoutsWith([](StatusReadoutInputs& i) { i.timeSelection = true; }), u"0:01.00-0:03.50"},
        {"the whole time selected (Select All)", ReadoutsWith([](StatusReadoutInputs& i) {
             i.timeSelection = true;
             i.selectionStart = 0.0f;
             // An end far past the track is cut to its duration, so 999999 s is shown as 60 s,
             // 1:00.00.
             i.selectionEnd = 999999.0f;
         }),
         u"0:00.00-1:00.00"},
        {"a time selection in frequency display",
         ReadoutsWith([](StatusReadoutInputs& i) { i.timeSelection = i.frequencyDisplay = true; }),
         u"0:01.00-0:03.50 (200-800 Hz)"},
        {"otherwise the left hover text", Hovering(), u"0:12.50"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Status(row.inputs), row.text) << row.situation;
    }
}

TEST(StatusReadout, ThePitchRangeIsNamedWithTheDisplayTransposition) {
    // The transposition is a global that other tests read too, so it is kept here and restored
    // after the loop.
    const int32_t saved = DisplayTransposition;
    // The shift is added to the note numbers before they are named: 45 + 2 = 47 is B2 and 93 + 2 =
    // 95 is B6, while 45 - 9 = 36 is C2 and 93 - 9 = 84 is C6.
    const struct {
        int32_t transposition;
        std::u16string text;
    } rows[] = {{0, u"A2-A6"}, {2, u"B2-B6"}, {-9, u"C2-C6"}};
    for (const auto& row : rows) {
        DisplayTransposition = row.transposition;
        EXPECT_EQ(Status(ReadoutsWith([](StatusReadoutInputs& i) { i.verticalThumbDragged = true; })), row.text)
            << "transposed by " << row.transposition;
    }
    DisplayTransposition = saved;
}

TEST(StatusReadout, TheLevelReadoutAddsTheHoveredNotesLevel) {
    char16_t text[256];
    // 16384 is half of 32768, and 20 * log10(0.5) = -6.02, shown as -6.0 dB.
    ComposeLevelReadout(u"Voice", true, 16384.0f, text, 256);
    EXPECT_EQ(std::u16string(text), u"Voice (-6.0 dB)");
    // A negative level stands for no level, so no brackets are added even though the flag is true.
    ComposeLevelReadout(u"Voice", true, -1.0f, text, 256);
    EXPECT_EQ(std::u16string(text), u"Voice") << "a note without a level shows the text alone";
    // The %s has to come through untouched, which it would not if the status text were used as a
    // format string. The false flag leaves out the level although 0.5 is not negative.
    ComposeLevelReadout(u"Voice 100%s", false, 0.5f, text, 256);
    EXPECT_EQ(std::u16string(text), u"Voice 100%s") << "the status text is shown as written";
}

TEST(StatusReadout, TheLevelReadoutStandsAsideForEffectsDragsAndLongStatusTexts) {
    struct Row {
        const char* situation;
        void (*change)(LevelReadoutInputs&);
        bool shown;
    };
    // Playback hides the readout unless it is a preview, so playing alone gives false and playing
    // with preview gives true. Of the two drag actions tried, 1 keeps the readout and 2 hides it.
    const Row rows[] = {
        {"pointer over a note", [](LevelReadoutInputs&) {}, true},
        {"moving notes", [](LevelReadoutInputs& in) { in.dragAction = 1; }, true},
        {"resizing a note", [](LevelReadoutInputs& in) { in.dragAction = 2; }, false},
        {"the track plays", [](LevelReadoutInputs& in) { in.playing = true; }, false},
        {"a preview plays", [](LevelReadoutInputs& in) { in.playing = in.preview = true; }, true},
        {"unpitched time selection", [](LevelReadoutInputs& in) { in.frequencyDisplay = in.timeSelection = true; },
         false},
        {"an effect box under the pointer or picked",
         [](LevelReadoutInputs& in) { in.effectHoveredOrEdited = true; }, false},
    };
    for (const Row& row : rows) {
        // Untouched inputs stand for a pointer over a note, the case in which the readout is
        // shown.
        LevelReadoutInputs in{};
        row.change(in);
        EXPECT_EQ(LevelReadoutShown(in), row.shown) << row.situation;
    }
    // The usual place is 40 + 160 = 200, and a text ending at 100 does not reach it. One ending at
    // 230 does, so the readout must start beyond 230; the exact gap is left open.
    EXPECT_EQ(LevelReadoutLeft(40, 100), 200) << "a short status text leaves the readout 160 points in";
    EXPECT_GT(LevelReadoutLeft(40, 230), 230) << "a status text reaching past that pushes the readout after it";
}

TEST(ScrollBars, TheThumbIsBrightOnlyWhenTheBarCanBeUsed) {
    ThumbAlphaInputs hovered{};
    hovered.pointerOverBar = true;
    hovered.barHovered = true;
    // The drag action that belongs to this bar's own thumb. A dragAction of 12 therefore means
    // this thumb is being dragged, while another number is somebody else's drag, apart from the
    // divider's 14.
    hovered.thumbDrag = 12;
    struct Row {
        const char* situation;
        void (*change)(ThumbAlphaInputs&);
        uint32_t alpha;
    };
    // Hovering alone gives 255, and any one blocking state takes it down to 128. Dragging the
    // thumb keeps it bright with the pointer elsewhere, but the live state overrides even that.
    const Row rows[] = {
        {"hovered", [](ThumbAlphaInputs&) {}, 255},
        {"hovered during the divider drag", [](ThumbAlphaInputs& i) { i.dragAction = 14; }, 255},
        {"hovered during another drag", [](ThumbAlphaInputs& i) { i.dragAction = 3; }, 128},
        {"the thumb dragged, pointer elsewhere", [](ThumbAlphaInputs& i) {
             i.dragAction = 12;
             i.pointerOverBar = i.barHovered = false;
         },
         255},
        {"a time selection active", [](ThumbAlphaInputs& i) { i.timeSelection = true; }, 128},
        {"a drop-down open", [](ThumbAlphaInputs& i) { i.menuOpen = true; }, 128},
        {"panels busy", [](ThumbAlphaInputs& i) { i.panelsBusy = true; }, 128},
        {"credits shown", [](ThumbAlphaInputs& i) { i.creditsShown = true; }, 128},
        {"pointer away", [](ThumbAlphaInputs& i) { i.pointerOverBar = false; }, 128},
        {"live, even with the thumb dragged", [](ThumbAlphaInputs& i) {
             i.live = true;
             i.dragAction = 12;
         },
         128},
    };
    for (const Row& row : rows) {
        ThumbAlphaInputs in = hovered;
        row.change(in);
        EXPECT_EQ(ScrollThumbAlpha(in), row.alpha) << row.situation;
    }
}

TEST(ProgressBand, TheBandFadesInAfterOneSecondAndNeverFallsBelowHalf) {
    struct Row {
        int32_t percent;
        uint32_t elapsed;
        uint32_t half;
        uint32_t alpha;
        const char* what;
    };
    // Elapsed time is in hundredths of a second. The fade-in fits a straight line from 100 to 120:
    // at 115 it is 15 / 20 = 0.75, and 0.75 * 128 = 96. The rows past 50 % also pass a nonzero
    // half; there the alpha drops as the end nears but stops at 64, a fade of 0.5.
    const Row rows[] = {
        {30, 100, 0, 0, "at 1.0 s nothing is drawn"},
        {30, 110, 0, 64, "at 1.1 s alpha 64"},
        {30, 115, 0, 96, "at 1.15 s half way up"},
        {30, 120, 0, 128, "at 1.2 s alpha 128"},
        {30, 200, 0, 128, "at 2 s alpha 128"},
        {60, 300, 150, 128, "past 50 % with much left"},
        {95, 300, 150, 96, "near the end the alpha falls"},
        {99, 300, 150, 64, "but never below 64"},
    };
    for (const Row& row : rows) {
        const float fade = ProgressBandFade(row.percent, row.elapsed, row.half);
        // The cast truncates, so a fade even slightly under 0.5 would give 63 and fail the row.
        EXPECT_EQ(static_cast<uint32_t>(fade * 128.0f), row.alpha) << row.what;
    }
}

TEST(Credits, TheFirstLineNamesTheGpuStateAndEveryLineFitsTheBox) {
    const char16_t* lines[32];
    // Fills the array with pointers to the lines, at most as many as the given capacity, and
    // returns how many there are.
    const int32_t on = CreditsLines(true, lines, 32);
    EXPECT_EQ(std::u16string(lines[0]), u"Fepper GPU Hardware Acceleration On.");
    CreditsLines(false, lines, 32);
    EXPECT_EQ(std::u16string(lines[0]), u"Fepper GPU Hardware Acceleration Not Available.");
    EXPECT_GE(on, 4) << "the credits should name the version, the authors and the components";
    // With 110 points above the lines, 15 for each and 20 below, up to 19 lines fit: 110 + 285 +
    // 20 = 415. A twentieth would need 430.
    EXPECT_LE(110 + 15 * on + 20, 420) << "every line should fit inside the 420-point box";

    // Rect32 lists top, left, bottom, right, so this view is 1200 wide and 800 high with its
    // centre at (600, 400). It has to be set before the layout call, which centres the 636 by 420
    // box in it.
    MainViewRect = Rect32{0, 0, 800, 1200};
    LayoutCreditsBox();
    EXPECT_EQ(CreditsBoxRect.left, 600 - 318);
    EXPECT_EQ(CreditsBoxRect.right, 600 + 318);
    EXPECT_EQ(CreditsBoxRect.top, 400 - 210);
    EXPECT_EQ(CreditsBoxRect.bottom, 400 + 210);
}

}  // namespace
