// The editor's key codes as the view, the menus, the popup menus and the keys queued from script windows
// send them: a code the FepScripts may bind is offered to their key bindings before the editor's command
// runs (editor/editor_keys.h). Main thread.
#pragma once

#include <cstdint>

// Runs the command of an editor key code. offeredToScripts (bit 0): the key was already offered to the
// FepScripts' key bindings (the view's key-down); otherwise a code they may bind is offered first and
// a binding that takes it stops the command. Nothing while a recording is set up or runs. Returns 1
// when the code was handled, 0 when not (or taken by a script); the MIDI learn code (13) switches the
// learn mode and returns 0.
uint32_t EditorOnKey(uint32_t code, uint32_t offeredToScripts);
