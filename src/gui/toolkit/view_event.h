// The record of one window-system event as the main view's handlers read it (pointer position, button,
// clicks, modifier flags, wheel deltas, magnification, key), and its making from an SDL event. The
// modifier flags keep one bit per key: Ctrl is Command (bit 20), Alt is Option (19), Super is Control
// (18), Shift is bit 17. Relies on platform/key_codes.h for the virtual key codes. Main thread.
#pragma once

#include <SDL.h>

#include <cstdint>

constexpr uint64_t kEventFlagShift = 1ull << 17;
constexpr uint64_t kEventFlagControl = 1ull << 18;
constexpr uint64_t kEventFlagOption = 1ull << 19;
constexpr uint64_t kEventFlagCommand = 1ull << 20;
// Every modifier key the flags hold.
constexpr uint64_t kEventFlagModifierKeys = 0x1E0000;

struct ViewEvent {
    float x = 0.0f;               // pointer in points from the view's left edge
    float y = 0.0f;               // pointer in points from the view's top edge
    int32_t button = 0;           // 0 the left button, 1 the right
    int32_t clickCount = 1;
    uint64_t modifierFlags = 0;
    float scrollingDeltaX = 0.0f;  // wheel travel; positive up and left
    float scrollingDeltaY = 0.0f;
    int32_t phase = 0;            // a trackpad gesture's phase; 0 for a wheel
    int32_t momentumPhase = 0;    // a trackpad's momentum phase; 0 for a wheel
    float magnification = 0.0f;
    int32_t keyCode = 0;          // virtual key code
    char16_t character = 0;       // the key's character without modifiers
};

// The modifier flags of SDL key modifiers.
uint64_t EventFlagsFromSDL(uint16_t keyModifiers);

// Follows the modifier keys and the button presses through the events in the order they are delivered.
// A key event's own modifiers become those of the pointer and wheel events after it: SDL's keyboard
// state is already that of the last event fetched, so a Control released right after a wheel turn would
// otherwise take the Control away from the turn. A press continues its button's run of clicks only when
// SDL counts it so (it came within the double-click time) and it lies within kDoubleClickDistance
// points of that button's press before: SDL's own radius is 32 pixels, meant for touch screens, so a
// click on a panel's title and a press on a slider a row below would count as a double click. Call for
// every event before it is handled. Main thread.
void NoteDeliveredEvent(const SDL_Event& event);

// How far (in points, either way) a press may lie from the one before to continue its run of clicks:
// the desktop's usual double-click distance.
constexpr int32_t kDoubleClickDistance = 5;

// The record of an SDL pointer, wheel or key event. A key event carries its own modifiers; a pointer or
// wheel event those of the last key event delivered before it (SDL's keyboard state until the first).
// A button event's click count is its button's run as NoteDeliveredEvent followed it (SDL's count for
// a button no press of which was delivered).
ViewEvent ViewEventFromSDL(const SDL_Event& event);

// The key message of a key event: the character's low 8 bits | the key code << 8, sign-extended from
// 16 bits.
int32_t ViewEventKeyMessage(const ViewEvent& event);
