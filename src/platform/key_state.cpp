// Key tests over the installed key-state source, and the SDL source used when none is installed
// (see key_state.h). The SDL source reads SDL's keyboard and modifier arrays, which the main thread's
// event pump keeps current; readers on other threads see the state of the last pump.
#include "platform/key_state.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>

#include "platform/key_codes.h"

namespace {

// The live state and keyboard map as SDL last saw them, on SDL windows only.
class SDLKeyStateSource : public KeyStateSource {
public:
    // The modifiers are read through SDL's combined masks, which cover the left and right key.
    // Their key codes 55, 56, 58 and 59 each lead to the left key's scancode alone, so the
    // scancode path would miss the right one. Period and Escape take that path.
    bool IsLiveKeyHeld(int32_t keyCode) const override {
        switch (keyCode) {
            case kVirtualKeyCommand:
                return (SDL_GetModState() & KMOD_CTRL) != 0;
            case kVirtualKeyShift:
                return (SDL_GetModState() & KMOD_SHIFT) != 0;
            case kVirtualKeyOption:
                return (SDL_GetModState() & KMOD_ALT) != 0;
            case kVirtualKeyControl:
                return (SDL_GetModState() & KMOD_GUI) != 0;
            default:
                return IsScancodeOfKeyHeld(keyCode);
        }
    }

    // Clears the map first, so the caller's array may hold anything. Left and right modifiers keep
    // separate bits here, unlike in IsLiveKeyHeld: right Shift sets bit 60, not 56.
    void GetKeyMap(uint8_t map[16]) const override {
        std::memset(map, 0, 16);
        for (int32_t keyCode = 0; keyCode < 128; ++keyCode) {
            if (IsScancodeOfKeyHeld(keyCode)) {
                map[keyCode / 8] = static_cast<uint8_t>(map[keyCode / 8] | (1u << (keyCode % 8)));
            }
        }
    }

    bool IsLeftButtonHeld() const override {
        // Without the video subsystem there is no mouse state to ask for, so the button counts as
        // released.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            return false;
        }
        return (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
    }

    bool QueryFrontProcess(bool* isFront) const override {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            // Leaves *isFront unset; the caller must look at the return value first.
            return false;
        }
        *isFront = SDL_GetKeyboardFocus() != nullptr;
        return true;
    }

private:
    static bool IsScancodeOfKeyHeld(int32_t keyCode) {
        int numKeys = 0;
        const Uint8* state = SDL_GetKeyboardState(&numKeys);
        // Four places are enough while no key code has more than two scancodes in the table.
        int32_t scancodes[4];
        const int32_t count = ScancodesOfVirtualKey(keyCode, scancodes, 4);
        for (int32_t i = 0; i < count; ++i) {
            // The bound is tested before the array is read, because SDL decides how long its state
            // array is.
            if (scancodes[i] < numKeys && state[scancodes[i]] != 0) {
                return true;
            }
        }
        return false;
    }
};

const SDLKeyStateSource sdlSource;
// Null stands for the SDL source, so key tests work before anything is installed.
std::atomic<const KeyStateSource*> installedSource{nullptr};

bool IsCommandHeld() {
    // Both calls end at Command, since IsKeyDown turns inexact Control into it.
    return IsKeyDown(kVirtualKeyControl, false) != 0 || IsKeyDown(kVirtualKeyCommand, false) != 0;
}

// The base command code of a key: the key's own code for the special keys, else its character.
// Digits get the digit rule here.
int32_t BaseCommandCode(int32_t keyCode, int32_t character, bool command, bool shift) {
    // Indexed by digit, not sorted by key code: 5 is key 23 and 6 is key 22.
    static constexpr int16_t kNumberRow[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};  // "0" .. "9"
    static constexpr int16_t kFunctionKeys[9] = {122, 120, 99, 118, 96, 97, 98, 100, 101};  // F1 .. F9
    int32_t code = character;
    for (int32_t digit = 0; digit < 10; ++digit) {
        // The key's position overrides its character, so key 18 counts as "1" even where the
        // layout gives another symbol.
        if (kNumberRow[digit] == keyCode) {
            code = '0' + digit;
        }
    }
    for (int32_t f = 0; f < 9; ++f) {
        if (kFunctionKeys[f] == keyCode) {
            return 385 + f;
        }
    }
    switch (keyCode) {
        case 24: return 141;
        case 36:
        case 76: return 31;
        case 48: return 394;
        case 49: return 32;
        case 51: return 8;
        case 53: return 27;
        case 109: return 458;
        case 103: return 459;
        case 111: return 460;
        case 114: return 461;
        case 115: return 30;
        case 116: return 415;
        case 121: return 414;
        case 117: return 127;
        case 119: return 395;
        case 123: return 396;
        case 124: return 397;
        case 125: return 398;
        case 126: return 399;
        default: break;
    }
    if (code >= '0' && code <= '9') {
        // For "5" (53) this gives 133 with Command, 185 with Shift and 265 with both. These
        // results stay clear of the letters, the special codes and the range from 385 that
        // KeyMessageToCommandCode adjusts afterwards, so the modifiers are not added twice.
        code += (command ? 80 : 0) + (shift ? 132 : 0);
    }
    return code;
}

}  // namespace

void SetKeyStateSource(const KeyStateSource* source) {
    // Release pairs with the acquire in CurrentKeyStateSource, so a thread that sees the pointer
    // also sees the source fully built.
    installedSource.store(source, std::memory_order_release);
}

const KeyStateSource& CurrentKeyStateSource() {
    const KeyStateSource* source = installedSource.load(std::memory_order_acquire);
    if (source == nullptr) {
        return sdlSource;
    }
    return *source;
}

int32_t IsKeyDown(int32_t keyCode, bool exact) {
    // The redirect comes before the source is chosen, so a source is asked for Control only when
    // exact is set.
    if (keyCode == kVirtualKeyControl && !exact) {
        keyCode = kVirtualKeyCommand;
    }
    // The map has 128 bits; any other code would index outside its 16 bytes.
    if (keyCode < 0 || keyCode > 127) {
        return 0;
    }
    const KeyStateSource& source = CurrentKeyStateSource();
    switch (keyCode) {
        case kVirtualKeyPeriod:
        case kVirtualKeyEscape:
        case kVirtualKeyCommand:
        case kVirtualKeyShift:
        case kVirtualKeyOption:
        case kVirtualKeyControl:
            return source.IsLiveKeyHeld(keyCode) ? 1 : 0;
        default:
            break;
    }
    uint8_t map[16];
    source.GetKeyMap(map);
    // Key 36 is bit 4 of byte 4.
    return (map[keyCode / 8] >> (keyCode % 8)) & 1;
}

uint32_t GetModifierKeyMask() {
    uint32_t mask = 0;
    if (IsCommandHeld()) {
        mask |= kModifierCommand;
    }
    if (IsKeyDown(kVirtualKeyShift, false) != 0) {
        mask |= kModifierShift;
    }
    if (IsKeyDown(kVirtualKeyOption, false) != 0) {
        mask |= kModifierOption;
    }
    return mask;
}

int32_t IsUserCancelKeyDown() {
    bool isFront = true;
    if (!CurrentKeyStateSource().QueryFrontProcess(&isFront)) {
        isFront = true;  // a failed query must not stop the user from cancelling
    }
    // Key state can cover keys pressed in another application, which must not cancel work here.
    if (!isFront) {
        return 0;
    }
    if (IsKeyDown(kVirtualKeyEscape, false) != 0) {
        return 1;
    }
    if (IsKeyDown(kVirtualKeyCommand, false) != 0 && IsKeyDown(kVirtualKeyPeriod, false) != 0) {
        return 1;
    }
    return 0;
}

// Resolves the key to a base code, then adds the modifiers by kind of code. Modifiers come from
// the source at the time of the call, not from the message, so it should be called while the keys
// are still held.
int32_t KeyMessageToCommandCode(uint16_t message) {
    const bool command = IsCommandHeld();
    const bool shift = IsKeyDown(kVirtualKeyShift, false) != 0;
    const bool option = IsKeyDown(kVirtualKeyOption, false) != 0;
    int32_t code = BaseCommandCode(message >> 8, message & 0xFF, command, shift);

    if (code >= 'a' && code <= 'z') {
        code -= 'a' - 'A';
    }
    if (code >= 'A' && code <= 'Z') {
        // The order sets the precedence: Command with Shift, Command, Option, Shift. "A" (65)
        // gives 257, 1, 769 and 1089 in turn, and Option with Shift gives 769, as Shift is then
        // ignored.
        if (command && shift) {
            return code + 192;
        }
        if (command) {
            return code - 64;
        }
        if (option) {
            return code + 704;
        }
        if (shift) {
            return code + 1024;
        }
        return code;
    }
    switch (code) {
        // Return covers keypad Enter too, since BaseCommandCode gives 31 for both.
        case 32:   // Space: 32, 48, 64, 80
        case 31:   // Return: 31, 47, 63, 79
        case 127:  // Forward Delete: 127, 143, 159, 175
            return code + (command ? 16 : 0) + (shift ? 32 : 0);
        case 141:  // "=": 141, 140, 144, 143
            return code - (command ? 1 : 0) + (shift ? 3 : 0);
        case 30:  // Home
            return command ? 62 : 30;
        default:
            break;
    }
    if (code >= 385 && code <= 461) {
        // Here the modifiers add up instead of excluding each other: Left (396) with Shift and
        // Command is 444.
        return code + (shift ? 16 : 0) + (command ? 32 : 0) + (option ? 2048 : 0);
    }
    // Backspace (8), Escape (27), punctuation and the already adjusted digits leave unchanged.
    return code;
}
