// The key tests and key codes over a fixture key state: Control following Command, the modifier mask,
// the cancel keys, the editor's command codes and the script-binding codes of key messages, and the
// shifted digits.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <SDL2/SDL_scancode.h>

#include "fixture_key_state.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"

namespace {

// Tests that depend on held keys create a FixtureKeyState and set its held keys before calling a
// routine, because the routines read the current key state instead of taking it as an argument.
// The tests of codes walk tables of rows: a 16-bit message is built or a scancode taken,
// converted, and compared with the expected number. Shifted digits and scancodes are converted
// from the arguments alone, so those tests need no fixture. The scancode test checks the mapping
// in both directions.
constexpr int32_t kCommand = 55;
constexpr int32_t kShift = 56;
constexpr int32_t kOption = 58;
// The left Super key gives this code and left Ctrl gives kCommand, as the scancode rows at the end
// show.
constexpr int32_t kControl = 59;

// Packs the key code into the high byte and the character into the low byte: key 18 with '1' is 18
// * 256 + 49 = 4657. The cast to uint8_t keeps a negative char from spreading its sign bits over
// the key code. Being separate from MakeKeyMessage, it can also serve as the expected value for
// that routine.
uint16_t Message(int32_t keyCode, char character) {
    return static_cast<uint16_t>((keyCode << 8) | static_cast<uint8_t>(character));
}

}  // namespace

TEST(KeyState, ControlFollowsCommandUnlessAskedExactly) {
    FixtureKeyState keys;
    keys.Hold({kCommand});
    // With the second argument false, a question about Control is answered with the state of
    // Command; true asks for the Control key itself.
    EXPECT_EQ(IsKeyDown(kControl, false), 1) << "Control (not exact) did not follow the held Command key";
    EXPECT_EQ(IsKeyDown(kControl, true), 0) << "exact Control reported held while only Command is held";
    // Hold replaces the held keys. Were Command still down, the inexact question below would
    // answer 1.
    keys.Hold({kControl});
    EXPECT_EQ(IsKeyDown(kControl, false), 0) << "Control (not exact) reported held while only Control is held";
    EXPECT_EQ(IsKeyDown(kControl, true), 1) << "exact Control not reported while Control is held";
}

TEST(KeyState, ModifierMaskCountsCommandShiftAndOption) {
    FixtureKeyState keys;
    struct Row {
        const char* name;
        std::vector<int32_t> held;
        // The mask is a sum of bits: Option 1, Command 2, Shift 4, so all three give 7. Control
        // adds nothing.
        uint32_t mask;
    };
    const Row rows[] = {
        {"nothing", {}, 0},
        {"Command", {kCommand}, 2},
        {"Control alone", {kControl}, 0},
        {"Shift", {kShift}, 4},
        {"Option", {kOption}, 1},
        {"all three", {kCommand, kShift, kOption}, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        keys.held = std::set<int32_t>(row.held.begin(), row.held.end());
        EXPECT_EQ(GetModifierKeyMask(), row.mask) << "wrong modifier mask";
    }
}

TEST(KeyState, ReadsOtherKeysFromTheKeyboardMap) {
    FixtureKeyState keys;
    keys.Hold({kVirtualKeyQ, 126});
    EXPECT_EQ(IsKeyDown(kVirtualKeyQ, false), 1) << "a held letter key was not reported";
    EXPECT_EQ(IsKeyDown(126, false), 1) << "a held arrow key was not reported";
    EXPECT_EQ(IsKeyDown(kVirtualKeyA, false), 0) << "a key not held was reported";
    // A code beyond the keyboard map has to answer 0 and must not be used to read past the map's
    // end.
    EXPECT_EQ(IsKeyDown(200, false), 0) << "a key code outside the map was reported held";
}

TEST(KeyState, CancelKeysNeedTheFrontProcessUnlessTheQueryFails) {
    FixtureKeyState keys;
    struct Row {
        const char* name;
        std::vector<int32_t> held;
        bool isFront;
        bool queryFails;
        // Escape, or Command together with period, counts while the program is the front process.
        // A failed query counts as being in front, so the last row expects 1 although isFront is
        // false.
        int32_t cancel;
    };
    const Row rows[] = {
        {"Escape in front", {kVirtualKeyEscape}, true, false, 1},
        {"Command-period in front", {kCommand, kVirtualKeyPeriod}, true, false, 1},
        {"period alone", {kVirtualKeyPeriod}, true, false, 0},
        {"Command alone", {kCommand}, true, false, 0},
        {"Escape in the background", {kVirtualKeyEscape}, false, false, 0},
        {"Escape, front query failed", {kVirtualKeyEscape}, false, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        keys.held = std::set<int32_t>(row.held.begin(), row.held.end());
        // The rows share one fixture, so both flags are set again for each row; a value left from
        // the row before would change the answer.
        keys.isFrontProcess = row.isFront;
        keys.frontQueryFails = row.queryFails;
        EXPECT_EQ(IsUserCancelKeyDown(), row.cancel) << "wrong answer to the user's cancel keys";
    }
}

TEST(KeyCodes, CommandCodesFollowTheModifiersHeld) {
    FixtureKeyState keys;
    struct Row {
        const char* name;
        uint16_t message;
        std::vector<int32_t> held;
        // For the letter a, the plain code is 65 and Command gives 65 - 64 = 1; Command+Shift
        // gives 257, Option 769 and Shift 1089. For the 1 key the codes are 49, 129 with Command,
        // 181 with Shift and 261 with both.
        int32_t code;
    };
    // Shift+1 arrives with the character '!' but still gets a code for the digit key, while keypad
    // 5 is recognised by its character and gives 133, in line with 129 for Command+1. A comma has
    // no code of its own, so its character 44 comes back even with Command held. Codes are not
    // unique: Forward Delete with Command and Command+Shift+= both give 143.
    const Row rows[] = {
        {"a", Message(0, 'a'), {}, 65},
        {"Command+A", Message(0, 'a'), {kCommand}, 1},
        {"Command+Shift+A", Message(0, 'a'), {kCommand, kShift}, 257},
        {"Option+A", Message(0, 'a'), {kOption}, 769},
        {"Shift+A", Message(0, 'a'), {kShift}, 1089},
        {"Control+A is a plain A", Message(0, 'a'), {kControl}, 65},
        {"1", Message(18, '1'), {}, 49},
        {"Command+1", Message(18, '1'), {kCommand}, 129},
        {"Shift+1", Message(18, '!'), {kShift}, 181},
        {"Command+Shift+1", Message(18, '!'), {kCommand, kShift}, 261},
        {"0", Message(29, '0'), {}, 48},
        {"keypad 5 by its character", Message(87, '5'), {kCommand}, 133},
        {"Tab", Message(48, '\t'), {}, 394},
        {"Shift+Tab", Message(48, '\t'), {kShift}, 410},
        {"Option+Tab", Message(48, '\t'), {kOption}, 2442},
        {"Command+F1", Message(122, 0), {kCommand}, 417},
        {"F12", Message(111, 0), {}, 460},
        {"Help", Message(114, 0), {}, 461},
        {"Up", Message(126, 0), {}, 399},
        {"Page Up", Message(116, 0), {}, 415},
        {"Home", Message(115, 0), {}, 30},
        {"Command+Home", Message(115, 0), {kCommand}, 62},
        {"Shift+Home stays 30", Message(115, 0), {kShift}, 30},
        {"Return", Message(36, '\r'), {}, 31},
        {"Command+Shift+Return", Message(36, '\r'), {kCommand, kShift}, 79},
        {"keypad Enter with Command", Message(76, 3), {kCommand}, 47},
        {"Space with Shift", Message(49, ' '), {kShift}, 64},
        {"Command+Shift+Space", Message(49, ' '), {kCommand, kShift}, 80},
        {"Forward Delete with Command", Message(117, 0), {kCommand}, 143},
        {"=", Message(24, '='), {}, 141},
        {"Command+=", Message(24, '='), {kCommand}, 140},
        {"Shift+=", Message(24, '+'), {kShift}, 144},
        {"Command+Shift+=", Message(24, '+'), {kCommand, kShift}, 143},
        {"Delete", Message(51, 127), {}, 8},
        {"Escape", Message(53, 27), {}, 27},
        {"a comma is its character", Message(43, ','), {kCommand}, 44},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The message carries no modifiers, so the held keys must be in place before the
        // conversion reads them.
        keys.held = std::set<int32_t>(row.held.begin(), row.held.end());
        EXPECT_EQ(KeyMessageToCommandCode(row.message), row.code) << "wrong editor command code";
    }
}

TEST(KeyCodes, BindingCodesIgnoreModifiers) {
    FixtureKeyState keys;
    // All three modifiers stay down for the whole table, so a code that depended on any of them
    // would miss its expected value.
    keys.Hold({kCommand, kShift, kOption});
    struct Row {
        const char* name;
        uint16_t message;
        int32_t code;
    };
    // Number-row digits follow the key and not the character: key 29 with ')' gives 48, the code
    // of '0'. Letters ignore case, so q and Q both give 81. A code cannot be turned back into one
    // key, since F5 and Page Up share 116, and Help and End share 5017.
    const Row rows[] = {
        {"number-row =", Message(24, '='), 69},
        {"keypad +", Message(69, '+'), 69},
        {"q", Message(12, 'q'), 81},
        {"Q", Message(12, 'Q'), 81},
        {"number row 0", Message(29, ')'), 48},
        {"number row 5", Message(23, '%'), 53},
        {"Return", Message(36, '\r'), 36},
        {"Tab", Message(48, '\t'), 5029},
        {"Delete", Message(51, 127), 5010},
        {"keypad Enter", Message(76, 3), 76},
        {"keypad 8", Message(91, '8'), 91},
        {"F1", Message(122, 0), 112},
        {"F5", Message(96, 0), 116},
        {"Page Up", Message(116, 0), 116},
        {"F10", Message(109, 0), 109},
        {"Help", Message(114, 0), 5017},
        {"End", Message(119, 0), 5017},
        {"Home", Message(115, 0), 5016},
        {"Forward Delete", Message(117, 0), 5000},
        {"Left", Message(123, 0), 5018},
        {"Right", Message(124, 0), 5026},
        {"Down", Message(125, 0), 5013},
        {"Up", Message(126, 0), 5028},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KeyMessageToBindingCode(row.message), row.code) << "wrong script-binding code";
    }
}

TEST(KeyCodes, ShiftedDigitsBecomeTheirDigits) {
    struct Row {
        char16_t shifted;
        char16_t digit;  // 0: not a shifted digit
    };
    // Keyboard layouts put different characters above the digits, so several may lead to one
    // digit: '&' and '/' both give 7, ')' and '=' both give 0.
    const Row rows[] = {{u'!', u'1'}, {u'"', u'1'}, {u'@', u'2'}, {u'#', u'3'}, {163, u'3'}, {164, u'3'},
                        {u'$', u'4'}, {u'%', u'5'}, {u'^', u'6'}, {u'&', u'7'}, {u'/', u'7'}, {u'*', u'8'},
                        {u'(', u'9'}, {u')', u'0'}, {u'=', u'0'}, {u'a', 0},    {u'1', 0},    {u'+', 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.shifted));
        char16_t character = row.shifted;
        // The character is converted in place; the result says whether it was changed.
        const int32_t result = ShiftedDigitToDigit(&character);
        // Zero can mark "not a shifted digit" because the digit characters start at u'0', which is
        // 48.
        if (row.digit == 0) {
            EXPECT_EQ(result, 0) << "a character that is no shifted digit was converted";
            EXPECT_EQ(character, row.shifted) << "a character that is no shifted digit was changed";
        } else {
            EXPECT_EQ(result, 1) << "a shifted digit was not recognised";
            EXPECT_EQ(character, row.digit) << "a shifted digit became the wrong digit";
        }
    }
}

TEST(KeyCodes, ScancodesMapToVirtualKeysAndBack) {
    struct Row {
        const char* name;
        int32_t scancode;
        int32_t keyCode;
    };
    const Row rows[] = {
        {"A", SDL_SCANCODE_A, 0},          {"Q", SDL_SCANCODE_Q, 12},         {"1", SDL_SCANCODE_1, 18},
        {"0", SDL_SCANCODE_0, 29},         {"=", SDL_SCANCODE_EQUALS, 24},    {"Return", SDL_SCANCODE_RETURN, 36},
        {"period", SDL_SCANCODE_PERIOD, 47}, {"Escape", SDL_SCANCODE_ESCAPE, 53},
        {"left Ctrl is Command", SDL_SCANCODE_LCTRL, 55}, {"left Alt is Option", SDL_SCANCODE_LALT, 58},
        {"left Super is Control", SDL_SCANCODE_LGUI, 59}, {"F1", SDL_SCANCODE_F1, 122},
        {"F5", SDL_SCANCODE_F5, 96},       {"keypad +", SDL_SCANCODE_KP_PLUS, 69},
        {"Insert is Help", SDL_SCANCODE_INSERT, 114}, {"Up", SDL_SCANCODE_UP, 126},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VirtualKeyFromScancode(row.scancode), row.keyCode) << "scancode mapped to the wrong key";
        int32_t scancodes[4] = {};
        const int32_t count = ScancodesOfVirtualKey(row.keyCode, scancodes, 4);
        // A virtual key may have several scancodes, so the original one is searched for among the
        // results and not expected at a fixed position.
        bool found = false;
        for (int32_t i = 0; i < count; ++i) {
            found = found || scancodes[i] == row.scancode;
        }
        EXPECT_TRUE(found) << "the key's scancodes do not include the scancode it came from";
    }
    // An unmapped key needs a value of its own because 0 is a real key code, that of A.
    EXPECT_EQ(VirtualKeyFromScancode(SDL_SCANCODE_PRINTSCREEN), kNoVirtualKey) << "an unmapped key got a code";
    EXPECT_EQ(MakeKeyMessage(SDL_SCANCODE_Q, 'q'), Message(12, 'q')) << "wrong key message for q";
    // SDL's keycode for Up is its scancode 0x52 with bit 30 set. Simply keeping the low byte would
    // put 0x52, the letter 'R', into the message.
    EXPECT_EQ(MakeKeyMessage(SDL_SCANCODE_UP, 0x40000052), Message(126, 0))
        << "a key without a character must leave the low byte 0";
}
