// The editing view's key-code executor: every keyboard command of the view and the Edit and Audio menu
// commands arrive here as one integer key code, so that a menu item and its shortcut run the same code.
// The view's key-down offers the key to the FepScripts' key bindings first; menus, popup menus and the
// keys queued from script windows call it with the code directly. Main thread.
#pragma once

#include <cstdint>

// Runs the command of an editor key code. offeredToScripts (bit 0): the key was already offered to the
// FepScripts' key bindings (the view's key-down); otherwise a code they may bind is offered first and
// a binding that takes it stops the command. Nothing while a recording is set up or runs. Returns 1
// when the code was handled, 0 when not (or taken by a script); the MIDI learn code (13) switches the
// learn mode and returns 0.
uint32_t EditorOnKey(uint32_t code, uint32_t offeredToScripts);

// Set when the selection changed since the last Copy or Paste (the document's SelectionChanged is taken
// over at each Paste); while it is set, Paste first removes what is selected. Copy and Paste clear it.
extern uint8_t ReplaceOnPaste;
