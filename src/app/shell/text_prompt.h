// The one dialog for entering a line of text: a modal prompt with a message, an entry holding a
// default text, "OK" and "Cancel", and optionally a third button that runs an action of the caller's
// without closing the prompt. Shown as a Tk Toplevel (scripting/host/tk_dialogs.h). Main thread only.
#pragma once

#include <cstdint>

// Asks for a line of text. message: shown above the entry; text: the default on entry, the entered
// text (cut to capacity - 1 units and terminated) after OK; capacity: units of text, terminator
// included. extraTitle and extraAction: the third button, shown only when both are given and the
// title is not empty; each press runs the action and the prompt stays open. Returns true on OK, false
// on Cancel, on a capacity of 0 and when no Tk root exists (text is then unchanged).
bool TextPrompt(const char16_t* message, char16_t* text, uint32_t capacity, const char16_t* extraTitle,
                void (*extraAction)());
