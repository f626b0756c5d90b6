// The text prompt of the rename and naming commands: one prompt at a time, its title shown as written
// and its answer kept in the prompt's own buffer. The alert it shows is the one each program's root installs
// (the Tk prompt) or a test fixture's. Main thread only.
#pragma once

#include <cstdint>

// The single-line text prompt of the rename and naming commands. Shows title (shown as written, never
// read as a format), the entry holding defaultText (null: empty), and a third button titled
// thirdButtonTitle that runs callback, when both are given. Answers the prompt's own 256-unit result
// buffer (valid until the next prompt) on confirmation, null when cancelled, when a prompt is already
// open or while no alert is installed. reserved is ignored. Main thread only.
const char16_t* PromptForString(const char16_t* title, const char16_t* defaultText, const char16_t* thirdButtonTitle,
                                void (*callback)(), int32_t reserved);

// The text-entry alert the prompt shows: message, the default and destination text of capacity units,
// the third button; true when confirmed. A prompt asked for while none is installed stops the program
// (RequiredHook, platform/required_hook.h).
using TextEntryAlertFunction = bool (*)(const char16_t* message, char16_t* text, uint32_t capacity,
                                        const char16_t* extraTitle, void (*extraAction)());
// Installs the alert and returns the one it replaces.
TextEntryAlertFunction SetTextEntryAlert(TextEntryAlertFunction alert);
