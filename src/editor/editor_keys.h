// The editing view's key-code executor: every keyboard command of the view and the Edit and Audio menu
// commands arrive here as one integer key code, so that a menu item and its shortcut run the same code.
// EditorOnKey (scripting/events/editor_key_offer.h) runs a code through it after offering it to the
// FepScripts' key bindings. Main thread.
#pragma once

#include <cstdint>

// The steps before every key command: false while a recording is set up or runs (no command then);
// otherwise marks the activity, stops a Sound Palette preview and answers true.
bool EditorKeyBegins();
// Runs the command of an editor key code once EditorKeyBegins let it go on. Returns 1 when the code was
// handled, 0 when not; the MIDI learn code (13) switches the learn mode and returns 0.
uint32_t EditorKeyCommand(uint32_t code);

// Set when the selection changed since the last Copy or Paste (the document's SelectionChanged is taken
// over at each Paste); while it is set, Paste first removes what is selected. Copy and Paste clear it.
extern uint8_t ReplaceOnPaste;
