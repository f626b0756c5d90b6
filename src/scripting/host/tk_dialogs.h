// The Tk side of the shell's modal dialogs: alerts as tk_messageBox (the detail under the message, an
// error icon when critical), alerts with the caller's own button titles and the text-entry prompt as
// modal Toplevel windows. All run in a nested Tk event loop of the Tk root's interpreter
// (scripting/host/tk_interpreter.h) and return when the user answers. Words reach Tcl as separate
// objects, never through a script built from the texts. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scripting/host/alert_box.h"
#include "scripting/host/tk_dialog_placement.h"  // PlaceOverMainWindow, which places the dialogs
#include "scripting/host/tk_interpreter.h"  // TkEvaluate, which the dialogs run their words through

// RunTkAlert's answer when no Tk root exists, so nothing could be shown.
constexpr int32_t kNoTkDialog = -2;

// Shows the alert of layout for a MessageBox of type and waits for the answer. Returns the index of
// the button pressed (0 = first in layout.buttons), -1 when the box was dismissed otherwise, or
// kNoTkDialog without a Tk root.
int32_t RunTkAlert(const AlertLayout& layout, uint32_t type);

// What the user did in the text prompt.
enum class TkPromptAnswer { Ok, Cancel, NoTk };

// Shows message above an entry holding text (selected, so typing replaces it), with "OK", "Cancel"
// and, when extraTitle is not empty and extraAction is given, a third button that runs extraAction
// and leaves the prompt open. On Ok *text holds what was entered (UTF-16); otherwise it is unchanged.
TkPromptAnswer RunTkPrompt(const std::u16string& message, std::u16string* text, const std::u16string& extraTitle,
                           const std::function<void()>& extraAction);
