// The translation of binding key codes into X11 keycodes, keysyms and keysym names. Relies on the
// constant keysym table of keysym_names.h. Pure; any thread.
#include "scripting/events/key_translation.h"

#include "scripting/events/keysym_names.h"

namespace {

constexpr uint32_t kModifierCommandBit = 2;
constexpr uint32_t kModifierShiftBit = 4;

// A binding key code and what it stands for on an X server's PC keyboard.
struct KeyCodeRow {
    uint32_t code;     // binding key code
    uint32_t keycode;  // X keycode
    uint32_t keysym;   // keysym when the key types no character
};

// Each code appears once, so the row order has no effect, though two codes may give the same key:
// 5001 and 5004 both give keycode 50 and keysym 65505.
constexpr KeyCodeRow kKeyCodeRows[] = {
    {27, 9, 65307},     {36, 36, 65293},    {65, 91, 65454},    {67, 63, 65450},    {69, 86, 65451},
    {71, 77, 65407},    {75, 112, 65455},   {78, 82, 65453},    {82, 90, 65456},    {83, 87, 65457},
    {84, 88, 65458},    {85, 89, 65459},    {86, 83, 65460},    {87, 84, 65461},    {88, 85, 65462},
    {89, 79, 65463},    {91, 80, 65464},    {92, 81, 65465},    {98, 73, 65476},    {100, 74, 65477},
    {101, 75, 65478},   {103, 95, 65480},   {109, 76, 65479},   {111, 96, 65481},   {112, 67, 65470},
    {113, 68, 65471},   {114, 69, 65472},   {115, 70, 65473},   {116, 71, 65474},   {117, 72, 65475},
    {5000, 107, 65535}, {5001, 50, 65505},  {5002, 37, 65507},  {5003, 64, 65513},  {5004, 50, 65505},
    {5005, 37, 65507},  {5007, 62, 65506},  {5008, 109, 65508}, {5010, 22, 65288},  {5012, 66, 65509},
    {5013, 104, 65364}, {5014, 103, 65367}, {5016, 97, 65360},  {5017, 106, 65379}, {5018, 100, 65361},
    {5022, 105, 65366}, {5023, 110, 65299}, {5024, 111, 65377}, {5025, 99, 65365},  {5026, 102, 65363},
    {5027, 78, 65300},  {5028, 98, 65362},  {5029, 23, 65289},
};

const KeyCodeRow* FindKeyCodeRow(uint32_t code) {
    for (const KeyCodeRow& row : kKeyCodeRows) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

// Key bindings store the letters "A".."Z" as "a".."z", so a letter is folded the same way here to
// match them: 65 becomes 97, other values pass unchanged.
uint32_t LowerCaseLetter(uint32_t code) { return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code; }

}  // namespace

BindingKeyTranslation TranslateBindingKey(uint32_t keyCode, uint32_t modifiers, uint32_t* character) {
    // Control characters count as no character, also for the caller: DeliverKeyEvent tests the
    // changed value before it adds a released modifier's own mask.
    if (*character < 32) *character = 0;
    const KeyCodeRow* row = FindKeyCodeRow(keyCode);
    BindingKeyTranslation result{};
    result.keycode = row != nullptr ? row->keycode : keyCode;
    result.characterText[0] = static_cast<char>(*character & 0xFF);
    result.characterText[1] = '\0';
    if (*character == 0) {
        // A code without a row gets keysym 0, which only a binding with detail 0 (any key) matches
        // on a press.
        result.keysym = row != nullptr ? row->keysym : 0;
    } else if ((modifiers & kModifierCommandBit) != 0) {
        // With Command held the key code decides, not the typed character: code 83 gives keysym
        // 115 ("s").
        result.keysym = LowerCaseLetter(keyCode);
    } else if (keyCode == 36) {
        // This key and the next two keep their own keysym even when a character of 32 or more
        // comes with them.
        result.keysym = kKeysymReturn;
    } else if (keyCode == 5010) {
        result.keysym = kKeysymBackSpace;
    } else if (keyCode == 5029) {
        result.keysym = kKeysymTab;
    } else {
        // With Shift, "A" (65) gives 97, so the binding names the letter and its modifiers carry
        // the Shift; "!" stays 33.
        result.keysym = (modifiers & kModifierShiftBit) != 0 ? LowerCaseLetter(*character) : *character;
    }
    result.keysymName = KeysymNameOf(result.keysym);
    return result;
}
