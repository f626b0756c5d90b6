// Virtual key codes and the key tables: the one table from SDL scancodes to the layout-independent
// virtual key codes the application works with (the ANSI-layout meaning is named beside each code),
// the 16-bit key message, the script-binding codes and the shifted-digit table. Command is the Ctrl
// key, Option the Alt key and Control, asked exactly, the Super key. Constant tables only: any thread.
#pragma once

#include <cstdint>

// Virtual key codes used by name elsewhere.
enum VirtualKey : int32_t {
    kVirtualKeyA = 0,
    kVirtualKeyQ = 12,
    kVirtualKey1 = 18,
    kVirtualKeyEquals = 24,
    kVirtualKeyReturn = 36,
    kVirtualKeyPeriod = 47,
    kVirtualKeyTab = 48,
    kVirtualKeySpace = 49,
    kVirtualKeyDelete = 51,
    kVirtualKeyEscape = 53,
    kVirtualKeyRightCommand = 54,
    kVirtualKeyCommand = 55,
    kVirtualKeyShift = 56,
    kVirtualKeyCapsLock = 57,
    kVirtualKeyOption = 58,
    kVirtualKeyControl = 59,
    kVirtualKeyRightShift = 60,
    kVirtualKeyRightOption = 61,
    kVirtualKeyRightControl = 62,
    kVirtualKeyKeypadPlus = 69,
    kVirtualKeyKeypadEnter = 76,
    kVirtualKeyF1 = 122,
    kVirtualKeyHelp = 114,
    kVirtualKeyHome = 115,
    kVirtualKeyPageUp = 116,
    kVirtualKeyForwardDelete = 117,
    kVirtualKeyEnd = 119,
    kVirtualKeyPageDown = 121,
    kVirtualKeyLeft = 123,
    kVirtualKeyRight = 124,
    kVirtualKeyDown = 125,
    kVirtualKeyUp = 126,
};

// Marks "no virtual key" in the scancode table.
constexpr int32_t kNoVirtualKey = -1;

// The virtual key code of an SDL scancode (an SDL_Scancode value); kNoVirtualKey for keys the table
// does not hold.
int32_t VirtualKeyFromScancode(int32_t scancode);

// Fills scancodes (room for capacity values) with every SDL scancode that gives the virtual key code
// and returns how many there are (at most capacity are written).
int32_t ScancodesOfVirtualKey(int32_t keyCode, int32_t* scancodes, int32_t capacity);

// The key message of a key-down: high byte the virtual key code of the scancode, low byte the low
// 8 bits of the character the key gives without modifiers (the SDL keycode, when it is a character).
uint16_t MakeKeyMessage(int32_t scancode, int32_t keycode);

// The code under which script key bindings are looked up, from the key message's virtual key code
// (high byte); keys outside the table give their character (low byte), "a" to "z" made upper case.
// Modifiers are not part of it.
int32_t KeyMessageToBindingCode(uint16_t message);

// Replaces a shifted number-row symbol by its digit in place and returns 1 ("!" and "\"" give "1",
// "@" "2", "#", pound and currency sign "3", "$" "4", "%" "5", "^" "6", "&" and "/" "7", "*" "8",
// "(" "9", ")" and "=" "0"); returns 0 and leaves any other character as it is.
int32_t ShiftedDigitToDigit(char16_t* character);
