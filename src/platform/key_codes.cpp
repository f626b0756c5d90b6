// The scancode table, key messages, binding codes and shifted digits (see key_codes.h).
// Relies on SDL's scancode and keycode numbering only. The tables are constant and searched linearly:
// they are short and consulted once per key event.
#include "platform/key_codes.h"

#include <SDL2/SDL_keycode.h>

namespace {

// The rows are searched in both directions: by scancode, where the first match wins, and by key
// code, where all matches are collected. A scancode should therefore stand in one row, while a key
// code may repeat, as 42 and 114 do. Key codes must stay within 0 to 127, because they become the
// high byte of a key message and a bit number in the 128-bit key map.
struct ScancodeKey {
    SDL_Scancode scancode;
    int16_t keyCode;
};

// SDL scancode -> virtual key code. Where a keyboard has two keys of one kind (left and right
// modifiers), each has its own code; Insert stands where the Help key is on extended keyboards.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_A, 0},           {SDL_SCANCODE_S, 1},          {SDL_SCANCODE_D, 2},
    {SDL_SCANCODE_F, 3},           {SDL_SCANCODE_H, 4},          {SDL_SCANCODE_G, 5},
    {SDL_SCANCODE_Z, 6},           {SDL_SCANCODE_X, 7},          {SDL_SCANCODE_C, 8},
    {SDL_SCANCODE_V, 9},           {SDL_SCANCODE_NONUSBACKSLASH, 10},
    {SDL_SCANCODE_B, 11},          {SDL_SCANCODE_Q, 12},         {SDL_SCANCODE_W, 13},
    {SDL_SCANCODE_E, 14},          {SDL_SCANCODE_R, 15},         {SDL_SCANCODE_Y, 16},
    {SDL_SCANCODE_T, 17},          {SDL_SCANCODE_1, 18},         {SDL_SCANCODE_2, 19},
    {SDL_SCANCODE_3, 20},          {SDL_SCANCODE_4, 21},         {SDL_SCANCODE_6, 22},
    {SDL_SCANCODE_5, 23},          {SDL_SCANCODE_EQUALS, 24},    {SDL_SCANCODE_9, 25},
    {SDL_SCANCODE_7, 26},          {SDL_SCANCODE_MINUS, 27},     {SDL_SCANCODE_8, 28},
    {SDL_SCANCODE_0, 29},          {SDL_SCANCODE_RIGHTBRACKET, 30},
    {SDL_SCANCODE_O, 31},          {SDL_SCANCODE_U, 32},         {SDL_SCANCODE_LEFTBRACKET, 33},
    {SDL_SCANCODE_I, 34},          {SDL_SCANCODE_P, 35},         {SDL_SCANCODE_RETURN, 36},
    {SDL_SCANCODE_L, 37},          {SDL_SCANCODE_J, 38},         {SDL_SCANCODE_APOSTROPHE, 39},
    {SDL_SCANCODE_K, 40},          {SDL_SCANCODE_SEMICOLON, 41}, {SDL_SCANCODE_BACKSLASH, 42},
    {SDL_SCANCODE_NONUSHASH, 42},  {SDL_SCANCODE_COMMA, 43},     {SDL_SCANCODE_SLASH, 44},
    {SDL_SCANCODE_N, 45},          {SDL_SCANCODE_M, 46},         {SDL_SCANCODE_PERIOD, 47},
    {SDL_SCANCODE_TAB, 48},        {SDL_SCANCODE_SPACE, 49},     {SDL_SCANCODE_GRAVE, 50},
    {SDL_SCANCODE_BACKSPACE, 51},  {SDL_SCANCODE_ESCAPE, 53},    {SDL_SCANCODE_RCTRL, 54},
    {SDL_SCANCODE_LCTRL, 55},      {SDL_SCANCODE_LSHIFT, 56},    {SDL_SCANCODE_CAPSLOCK, 57},
    {SDL_SCANCODE_LALT, 58},       {SDL_SCANCODE_LGUI, 59},      {SDL_SCANCODE_RSHIFT, 60},
    {SDL_SCANCODE_RALT, 61},       {SDL_SCANCODE_RGUI, 62},      {SDL_SCANCODE_F17, 64},
    {SDL_SCANCODE_KP_PERIOD, 65},  {SDL_SCANCODE_KP_MULTIPLY, 67},
    {SDL_SCANCODE_KP_PLUS, 69},    {SDL_SCANCODE_NUMLOCKCLEAR, 71},
    {SDL_SCANCODE_VOLUMEUP, 72},   {SDL_SCANCODE_VOLUMEDOWN, 73},
    {SDL_SCANCODE_MUTE, 74},       {SDL_SCANCODE_KP_DIVIDE, 75}, {SDL_SCANCODE_KP_ENTER, 76},
    {SDL_SCANCODE_KP_MINUS, 78},   {SDL_SCANCODE_F18, 79},       {SDL_SCANCODE_F19, 80},
    {SDL_SCANCODE_KP_EQUALS, 81},  {SDL_SCANCODE_KP_0, 82},      {SDL_SCANCODE_KP_1, 83},
    {SDL_SCANCODE_KP_2, 84},       {SDL_SCANCODE_KP_3, 85},      {SDL_SCANCODE_KP_4, 86},
    {SDL_SCANCODE_KP_5, 87},       {SDL_SCANCODE_KP_6, 88},      {SDL_SCANCODE_KP_7, 89},
    {SDL_SCANCODE_F20, 90},        {SDL_SCANCODE_KP_8, 91},      {SDL_SCANCODE_KP_9, 92},
    {SDL_SCANCODE_F5, 96},         {SDL_SCANCODE_F6, 97},        {SDL_SCANCODE_F7, 98},
    {SDL_SCANCODE_F3, 99},         {SDL_SCANCODE_F8, 100},       {SDL_SCANCODE_F9, 101},
    {SDL_SCANCODE_F11, 103},       {SDL_SCANCODE_F13, 105},      {SDL_SCANCODE_F16, 106},
    {SDL_SCANCODE_F14, 107},       {SDL_SCANCODE_F10, 109},      {SDL_SCANCODE_F12, 111},
    {SDL_SCANCODE_F15, 113},       {SDL_SCANCODE_HELP, 114},     {SDL_SCANCODE_INSERT, 114},
    {SDL_SCANCODE_HOME, 115},      {SDL_SCANCODE_PAGEUP, 116},   {SDL_SCANCODE_DELETE, 117},
    {SDL_SCANCODE_F4, 118},        {SDL_SCANCODE_END, 119},      {SDL_SCANCODE_F2, 120},
    {SDL_SCANCODE_PAGEDOWN, 121},  {SDL_SCANCODE_F1, 122},       {SDL_SCANCODE_LEFT, 123},
    {SDL_SCANCODE_RIGHT, 124},     {SDL_SCANCODE_DOWN, 125},     {SDL_SCANCODE_UP, 126},
};

// A row here takes precedence over the character the key gives. Rows that map a code to itself
// still matter: keypad 1 is {83, 83}, and since its SDL keycode carries the scancode mask bit, its
// message has no character to fall back on, so without the row it would yield 0.
struct KeyCodeMapping {
    int16_t keyCode;
    int16_t code;
};

// Virtual key code -> script-binding code, for the keys that do not bind by their character.
constexpr KeyCodeMapping kBindingCodes[] = {
    {18, 49},   {19, 50},   {20, 51},   {21, 52},   {23, 53},   {22, 54},   {26, 55},   {28, 56},
    {25, 57},   {29, 48},   {24, 69},   {69, 69},   {36, 36},   {48, 5029}, {49, 32},   {51, 5010},
    {53, 27},   {65, 65},   {67, 67},   {71, 71},   {75, 75},   {76, 76},   {78, 78},   {81, 81},
    {82, 82},   {83, 83},   {84, 84},   {85, 85},   {86, 86},   {87, 87},   {88, 88},   {89, 89},
    {91, 91},   {92, 92},   {122, 112}, {120, 113}, {99, 114},  {118, 115}, {96, 116},  {97, 117},
    {98, 98},   {100, 100}, {101, 101}, {109, 109}, {103, 103}, {111, 111}, {116, 116}, {121, 121},
    {114, 5017}, {119, 5017}, {115, 5016}, {117, 5000}, {123, 5018}, {124, 5026}, {125, 5013},
    {126, 5028},
};

// Several symbols may share a digit, so the table works from symbol to digit and cannot be
// inverted. A symbol may have one digit only, because the first match wins.
struct CharacterMapping {
    char16_t shifted;
    char16_t digit;
};

// Shifted number-row symbols of the common layouts and their digits.
constexpr CharacterMapping kShiftedDigits[] = {
    {33, u'1'}, {34, u'1'}, {64, u'2'}, {35, u'3'}, {163, u'3'}, {164, u'3'}, {36, u'4'}, {37, u'5'},
    {94, u'6'}, {38, u'7'}, {47, u'7'}, {42, u'8'}, {40, u'9'}, {41, u'0'}, {61, u'0'},
};

}  // namespace

int32_t VirtualKeyFromScancode(int32_t scancode) {
    for (const ScancodeKey& entry : kScancodeKeys) {
        if (entry.scancode == scancode) {
            return entry.keyCode;
        }
    }
    // The marker is negative because 0 is a real key code, that of SDL_SCANCODE_A.
    return kNoVirtualKey;
}

// Goes through the whole table instead of stopping at the first match, since one key code can
// belong to two scancodes. The results come in table order, and a key code without a row gives 0
// and leaves the array untouched.
int32_t ScancodesOfVirtualKey(int32_t keyCode, int32_t* scancodes, int32_t capacity) {
    int32_t count = 0;
    for (const ScancodeKey& entry : kScancodeKeys) {
        if (entry.keyCode != keyCode) {
            continue;
        }
        // Matches beyond the capacity are still counted but not stored, so the array is never
        // overrun.
        if (count < capacity) {
            scancodes[count] = entry.scancode;
        }
        ++count;
    }
    // The result is capped at what was stored, so a caller can loop up to it without reading unset
    // entries. For key code 114 with capacity 1, Help is stored, count reaches 2 and 1 is
    // returned.
    return count < capacity ? count : capacity;
}

// Packs both halves of a key-down into 16 bits. The S key with keycode 115 has key code 1, so the
// message is 0x0100 | 0x73 = 0x0173.
uint16_t MakeKeyMessage(int32_t scancode, int32_t keycode) {
    const int32_t keyCode = VirtualKeyFromScancode(scancode);
    // The marker -1 must not be shifted in, as it would fill the high byte with ones. A key
    // outside the table gets 0 instead, which is also the code of SDL_SCANCODE_A, so the low byte
    // alone tells such messages apart.
    const uint16_t high = keyCode == kNoVirtualKey ? 0 : static_cast<uint16_t>(keyCode << 8);
    // SDL keycodes of keys that give no character carry the scancode mask bit; they add no character.
    const uint16_t low = (keycode & SDLK_SCANCODE_MASK) != 0 ? 0 : static_cast<uint16_t>(keycode & 0xFF);
    return static_cast<uint16_t>(high | low);
}

// Looks at the key first and at its character only when the key has no row, so the number row
// binds by position. On a layout where key 18 gives "&", the message 0x1226 still returns 49, the
// code of "1".
int32_t KeyMessageToBindingCode(uint16_t message) {
    const int32_t keyCode = message >> 8;
    for (const KeyCodeMapping& entry : kBindingCodes) {
        if (entry.keyCode == keyCode) {
            return entry.code;
        }
    }
    int32_t character = message & 0xFF;
    // Only ASCII letters are raised. Key 12 with "q" (113) has no row and becomes 81, while a
    // character such as 233 passes through unchanged.
    if (character >= 'a' && character <= 'z') {
        character -= 'a' - 'A';
    }
    return character;
}

// Matches by character alone, with no knowledge of the key or layout it came from: "/" becomes "7"
// wherever it was typed. The pointer is read at once and must not be null.
int32_t ShiftedDigitToDigit(char16_t* character) {
    for (const CharacterMapping& entry : kShiftedDigits) {
        if (entry.shifted == *character) {
            *character = entry.digit;
            // Returning here keeps the new digit from being compared with the remaining rows.
            return 1;
        }
    }
    // A character that is already a digit has no row, so it also ends here; 0 means "not
    // replaced", not "not a digit".
    return 0;
}
