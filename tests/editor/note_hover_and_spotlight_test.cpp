// The looks a note column takes from the pointer and from a script's spotlight: every unselected note
// dimmed, the hovered one brightening back over a tenth of a second and fading after the pointer left;
// the spotlight's window, its fades (never shorter than 1 ms) and its two modes.
#include <gtest/gtest.h>

#include "editor/edit_modes.h"
#include "editor/notes/note_drawing.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_settings.h"

namespace {

// The hover state, the spotlight settings and the edit mode are globals, so each test runs between
// a save and a restore of them. A test that writes another global needs a matching pair here.
class NoteLooks : public ::testing::Test {
protected:
    void SetUp() override {
        savedHover = HoverNote;
        savedSince = HoverNoteSince;
        savedBody = HoverNoteBodyId;
        savedLeft = HoverNoteLeftAt;
        savedSpotlight = ViewSpotlight;
        savedMode = EditMode;
        EditMode = kEditModeMoveResize;
    }
    void TearDown() override {
        HoverNote = savedHover;
        HoverNoteSince = savedSince;
        HoverNoteBodyId = savedBody;
        HoverNoteLeftAt = savedLeft;
        ViewSpotlight = savedSpotlight;
        EditMode = savedMode;
    }

private:
    int32_t savedHover = -1;
    uint32_t savedSince = 0, savedBody = 0, savedLeft = 0;
    ViewSpotlightSettings savedSpotlight{};
    uint32_t savedMode = 0;
};

// Times are in hundredths of a second. Full dimming takes the smaller of 64 and half the alpha:
// 200 gives 136, 60 gives 30. Brightening gives that loss back over 10 ticks, so 5 ticks after
// 1000 the alpha is 136 + 32 = 168. Fading takes 30 ticks from HoverNoteLeftAt, so 1115 gives 168
// again and 1130 gives 136.
TEST_F(NoteLooks, UnhoveredNotesAreDimmedAndTheHoveredOneBrightensBackAndFades) {
    // The hovered column is recognised by this body id: rows with body 7 brighten although
    // HoverNote holds 5. HoverNote at -1 marks the pointer as gone and starts the fade.
    HoverNoteBodyId = 7;
    HoverNoteSince = 1000;
    struct Row {
        const char* name;
        uint32_t body;
        bool exempt;
        int32_t hover;     // HoverNote
        uint32_t leftAt;   // HoverNoteLeftAt
        uint32_t now;
        int32_t alpha, expected;
    };
    const Row kRows[] = {
        {"a selected column keeps its alpha", 3, true, -1, 0, 2000, 200, 200},
        {"another note loses at most 64", 3, false, 5, 0, 2000, 200, 136},
        {"a faint note loses half", 3, false, 5, 0, 2000, 60, 30},
        {"the hovered note just hovered", 7, false, 5, 0, 1000, 200, 136},
        {"the hovered note half way", 7, false, 5, 0, 1005, 200, 168},
        {"the hovered note after 0.1 s", 7, false, 5, 0, 1100, 200, 200},
        {"just after the pointer left", 7, false, -1, 1100, 1100, 200, 200},
        {"half way through the fade", 7, false, -1, 1100, 1115, 200, 168},
        {"after the fade", 7, false, -1, 1100, 1130, 200, 136},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        HoverNote = row.hover;
        HoverNoteLeftAt = row.leftAt;
        int32_t alpha = row.alpha;
        NoteHoverDim(row.body, row.exempt, &alpha, row.now);
        EXPECT_EQ(alpha, row.expected) << "the column's alpha is wrong";
    }
}

// At 1.001 the 1 ms floor makes a fade-in of 0 already complete, so alpha goes from 100 to 200. At
// 1.9 half of the 0.2 s fade-out remains: alpha 150 and red 100 + 0.5 * 155 = 177.5. The width
// does not follow the strength, being 6 at both times.
TEST_F(NoteLooks, TheSpotlightBrightensInsideItsWindowWithAMillisecondFloorOnItsFades) {
    ViewSpotlight.brightness = 1.0f;
    ViewSpotlight.fadeIn = 0.0f;
    ViewSpotlight.fadeOut = 0.2f;
    struct Row {
        const char* name;
        double t;
        int32_t mode;
        int32_t alpha;  // -1: unchanged
        float halfWidth;
        uint32_t red;
    };
    // Window [1, 2) around 1.5.
    const Row kRows[] = {
        {"before the window", 0.999, 0, -1, 4.0f, 100},
        {"just inside, fade-in 0", 1.001, 0, 200, 6.0f, 255},
        {"half way through the fade-out", 1.9, 0, 150, 6.0f, 178},
        {"at the end (outside)", 2.0, 0, -1, 4.0f, 100},
        {"mode 1 narrows", 1.001, 1, 200, 2.0f, 255},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A fresh column per row, because SpotlightShade changes it in place.
        SpotlightColumn column{100, 50, 6, 4.0f, 100, 100, 100};
        SpotlightShade(row.t, 1.5, 1.0, row.mode, &column);
        EXPECT_EQ(column.alpha, row.alpha < 0 ? 100 : row.alpha) << "the alpha under the spotlight is wrong";
        EXPECT_EQ(column.divisor, row.alpha < 0 ? 6u : 1u) << "the divisor was not lifted inside the window";
        EXPECT_NEAR(column.halfWidth, row.halfWidth, 1e-4f) << "the width under the spotlight is wrong";
        // The tolerance of 1 accepts 177.5 whether it is rounded or cut off.
        EXPECT_NEAR(static_cast<double>(column.red), row.red, 1.0) << "the colour did not go towards white by the strength";
    }
}

}  // namespace
