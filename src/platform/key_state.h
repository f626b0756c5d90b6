// Whether a key is held now, the modifier mask, the user's cancel keys and the editor's command code of
// a key message. Every answer is read live, at the call, from one key-state source: by default SDL's
// keyboard, modifier and mouse state and its keyboard focus; tests install a fixture in its place.
// The source pointer is atomic, so key tests may run on any thread (worker loops poll the cancel keys).
#pragma once

#include <cstdint>

// Where the key tests read the state of the keyboard, the left mouse button and the keyboard focus.
// Implementations must answer from any thread.
class KeyStateSource {
public:
    virtual ~KeyStateSource() = default;
    // Whether the key is held according to the live modifier state of the window system: called for
    // period (47), Escape (53), Command (55), Shift (56), Option (58) and Control (59); a modifier counts
    // when either of its keys is held.
    virtual bool IsLiveKeyHeld(int32_t keyCode) const = 0;
    // The 128-bit map of held keys: key k is bit (k mod 8) of byte (k div 8).
    virtual void GetKeyMap(uint8_t map[16]) const = 0;
    // Whether the left mouse button is held.
    virtual bool IsLeftButtonHeld() const = 0;
    // Asks whether the application is the front process; false when the question cannot be asked,
    // else true with *isFront set.
    virtual bool QueryFrontProcess(bool* isFront) const = 0;
};

// Installs the source the key tests read (null restores the SDL source). The source must outlive its
// use; tests install a fixture for the length of one test and restore null afterwards.
void SetKeyStateSource(const KeyStateSource* source);
// The source in use.
const KeyStateSource& CurrentKeyStateSource();

// Modifier mask bits of GetModifierKeyMask.
constexpr uint32_t kModifierOption = 1;
constexpr uint32_t kModifierCommand = 2;
constexpr uint32_t kModifierShift = 4;

// 1 when the key (a virtual key code, 0 to 127) is held, else 0. Control (59) asked without the exact
// flag tests Command (55) instead, so the application's Control tests follow the Command key. Period,
// Escape, Command, Shift, Option and exact Control come from the live modifier state; every other key
// from the keyboard map.
int32_t IsKeyDown(int32_t keyCode, bool exact);

// kModifierCommand when Command is held, plus kModifierShift for Shift and kModifierOption for Option.
// Control alone adds nothing.
uint32_t GetModifierKeyMask();

// 1 when the application is the front process (or that cannot be told) and Escape, or Command with the
// period key, is held; else 0.
int32_t IsUserCancelKeyDown();

// The editor's keyboard command code of a key message (high byte the virtual key code, low byte the
// character), with the modifier keys held at the moment of the call: letters 1 to 26 with Command,
// + 192 with Command and Shift, + 704 with Option, + 1024 with Shift; digits + 80 with Command and + 132
// with Shift; function and navigation keys 385 to 461 + 16 with Shift, + 32 with Command, + 2048 with
// Option; Space, Return, Forward Delete and "=" their own steps; Home 30, or 62 with Command.
int32_t KeyMessageToCommandCode(uint16_t message);
