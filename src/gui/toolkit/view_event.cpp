// Window-system events as the main view's handlers read them (see view_event.h). Main thread.
#include "gui/toolkit/view_event.h"

#include <cstdlib>
#include <iterator>

#include "platform/key_codes.h"

// Translates SDL events into ViewEvent records, with modifiers and click counts taken from the
// events delivered so far. NoteDeliveredEvent must see an event before ViewEventFromSDL converts
// it, since it updates the shared modifier state and click runs that the conversion reads.
// ViewEventKeyMessage packs a converted key back into one number.
uint64_t EventFlagsFromSDL(uint16_t keyModifiers) {
    uint64_t flags = 0;
    if ((keyModifiers & KMOD_SHIFT) != 0) flags |= kEventFlagShift;
    if ((keyModifiers & KMOD_GUI) != 0) flags |= kEventFlagControl;
    if ((keyModifiers & KMOD_ALT) != 0) flags |= kEventFlagOption;
    if ((keyModifiers & KMOD_CTRL) != 0) flags |= kEventFlagCommand;
    return flags;
}

namespace {

// The modifiers of the last key event delivered; meaningful once a key event has been.
uint16_t deliveredModifiers = 0;
bool keyEventDelivered = false;

// A button's last press delivered and the number of clicks its run has reached (0: none delivered).
struct ClickRun {
    int32_t x = 0;
    int32_t y = 0;
    int32_t count = 0;
};
// By SDL's button number, 1 (left) to 5.
ClickRun clickRuns[6];

// Null for a button number above 5, which then has no run of its own.
ClickRun* RunOf(uint8_t button) { return button < std::size(clickRuns) ? &clickRuns[button] : nullptr; }

void NotePress(const SDL_MouseButtonEvent& press) {
    ClickRun* run = RunOf(press.button);
    if (run == nullptr) return;
    const bool near =
        std::abs(press.x - run->x) <= kDoubleClickDistance && std::abs(press.y - run->y) <= kDoubleClickDistance;
    // The distance is taken from the previous press, not the first of the run. Presses at x 10, 12
    // and 18 on one row give counts 1, 2 and 1, because the last lies 6 points from its
    // predecessor.
    run->count = press.clicks > 1 && run->count > 0 && near ? run->count + 1 : 1;
    run->x = press.x;
    run->y = press.y;
}

}  // namespace

void NoteDeliveredEvent(const SDL_Event& event) {
    if (event.type == SDL_MOUSEBUTTONDOWN) NotePress(event.button);
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    deliveredModifiers = event.key.keysym.mod;
    keyEventDelivered = true;
}

ViewEvent ViewEventFromSDL(const SDL_Event& event) {
    ViewEvent result;
    const uint16_t modifiers = keyEventDelivered ? deliveredModifiers : static_cast<uint16_t>(SDL_GetModState());
    result.modifierFlags = EventFlagsFromSDL(modifiers);
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            result.x = static_cast<float>(event.button.x);
            result.y = static_cast<float>(event.button.y);
            result.button = event.button.button == SDL_BUTTON_RIGHT ? 1 : 0;
            // A release finds the run its press left behind, so both report the same count.
            if (const ClickRun* run = RunOf(event.button.button); run != nullptr && run->count > 0) {
                result.clickCount = run->count;
            } else {
                result.clickCount = event.button.clicks;
            }
            break;
        case SDL_MOUSEMOTION:
            result.x = static_cast<float>(event.motion.x);
            result.y = static_cast<float>(event.motion.y);
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0;
            int y = 0;
            // A wheel event is placed at the pointer position SDL holds now.
            SDL_GetMouseState(&x, &y);
            result.x = static_cast<float>(x);
            result.y = static_cast<float>(y);
            float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            // Precise deltas, in lines of the wheel: scrollingDelta counts points, four to a notch.
            result.scrollingDeltaX = -sign * event.wheel.preciseX * 4.0f;
            result.scrollingDeltaY = sign * event.wheel.preciseY * 4.0f;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Replaces the remembered modifiers set above with the key event's own.
            result.modifierFlags = EventFlagsFromSDL(event.key.keysym.mod);
            uint16_t message = MakeKeyMessage(event.key.keysym.scancode, event.key.keysym.sym);
            result.keyCode = message >> 8;
            result.character = static_cast<char16_t>(message & 0xFF);
            break;
        }
        default:
            break;
    }
    return result;
}

int32_t ViewEventKeyMessage(const ViewEvent& event) {
    uint16_t message = static_cast<uint16_t>((event.character & 0xFF) | ((event.keyCode & 0xFF) << 8));
    // A key code of 0x80 or more makes the result negative: code 0x80 with character 0 gives
    // -32768, while code 0x24 with character 0x0D gives 9229.
    return static_cast<int16_t>(message);
}
