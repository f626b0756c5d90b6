// Tk bind sequences as FepScripts write them, read into binding type, modifier mask, detail and click
// count: key names compared exactly, words ignoring case, modifier words with and without effect.
#include <gtest/gtest.h>

#include "scripting/events/event_bindings.h"

TEST(BindSequenceParse, SequencesGiveTheirEvents) {
    constexpr uint32_t kNow = 123456;
    const struct {
        const char* sequence;
        uint32_t type;
        uint32_t modifiers;
        uint32_t detail;
        uint8_t clickCount;
    } kRows[] = {
        {"<1>", kBindKeyPress, 0, 49, 0},  // the key '1', not a button
        {"a", kBindKeyPress, 0, 97, 0},
        {"A", kBindKeyPress, 0, 97, 0},
        {"<KeyPress-A>", kBindKeyPress, 0, 97, 0},
        {"<Key-A>", kBindKeyPress, 0, 97, 0},
        {" ", 0, 0, 0, 0},
        {"!", 0, 0, 0, 0},
        {"ab", 0, 0, 0, 0},
        {"<>", 0, 0, 0, 0},
        {"<KeyPress>", kBindKeyPress, 0, 0, 0},
        {"<Control-KeyPress>", kBindKeyPress, 2, 0, 0},
        {"<KeyRelease>", kBindKeyRelease, 0, 0, 0},
        {"<Shift-KeyRelease>", kBindKeyRelease, 4, 0, 0},
        {"<KeyPress-Shift_L>", kBindKeyPress, 4, 108, 0},  // "Shift" is a word of its own before "_"
        {"<Option-KeyPress-a>", kBindKeyPress, 0, 97, 0},
        {"<Alt-KeyPress-a>", kBindKeyPress, 1, 97, 0},
        {"<Command-Shift-KeyPress-Escape>", kBindKeyPress, 6, 65307, 0},
        {"<control-shift-alt-KeyPress-L1>", kBindKeyPress, 7, 65480, 0},
        {"<KeyPress-F11>", kBindKeyPress, 0, 0, 0},  // F11 is called L1
        {"<Double-Button-1>", kBindButtonPress, 0, 1, 1},
        {"<Triple-ButtonPress-3>", kBindButtonPress, 0, 3, 2},
        {"<ButtonRelease-1>", kBindButtonRelease, 0, 1, 0},
        {"<Control-Button>", kBindButtonPress, 2, 0, 0},
        {"<Motion>", kBindMotion, 0, 0, 0},
        {"<Timer-500>", kBindTimer, kNow, 500, 0},
        {"<Timer>", kBindTimer, kNow, 0, 0},
        {"<All>", kBindAll, 0, 0, 0},
        {"<ControlEnded>", kBindControlEnded, 0, 0, 0},
        {"<Undo>", kBindUndo, 0, 0, 0},
        {"<Configure>", 8, 0, 0, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.sequence);
        const ParsedBindSequence parsed = ParseBindSequence(row.sequence, kNow);
        EXPECT_EQ(parsed.type, row.type) << "the sequence binds the wrong kind of event";
        EXPECT_EQ(parsed.modifiers, row.modifiers) << "the sequence binds the wrong modifiers";
        EXPECT_EQ(parsed.detail, row.detail) << "the sequence binds the wrong key, button or interval";
        EXPECT_EQ(parsed.clickCount, row.clickCount) << "the sequence binds the wrong click count";
    }
}
