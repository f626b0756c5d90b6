// What a key event tells a FepScript: the binding key code, modifier mask and typed character of a key
// inside the application turned into the X11 terms scripts written against tkinter expect (character
// text, PC keycode, keysym and its name). Binding key codes: printable keys by their character
// (letters upper-cased), 27 Escape, 36 Return, keypad and F7..F12 by their virtual key codes, F1..F6
// 112..117, special keys from 5000. The codes overlap (65 is "A" and keypad "."); the translation does
// not tell them apart. Pure; any thread.
#pragma once

#include <cstdint>

// The four things a key event reports.
struct BindingKeyTranslation {
    char characterText[2];   // the character's low byte and a terminator; "" for no character
    uint32_t keycode;        // X keycode of a PC keyboard
    const char* keysymName;  // KeysymNameTable's name of keysym; "" when it has none
    uint32_t keysym;         // 0 when the key has none
};

// Translates keyCode held with modifiers (1 Option, 2 Command/Control, 4 Shift). *character is the
// typed character; one below 32 is set to 0 first. With a character the keysym comes from it (a letter
// lower-cased while Shift is held, from the key code while Command is held; Return, BackSpace and Tab
// by key code); without one from the key code alone.
BindingKeyTranslation TranslateBindingKey(uint32_t keyCode, uint32_t modifiers, uint32_t* character);
