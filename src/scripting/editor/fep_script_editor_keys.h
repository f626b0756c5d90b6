// The FepScript editor window's keys: the key filter that runs for every key event while the window
// is the key window (placeholders, Escape, F3, and the Command keys the window drops), the one table
// from X key names to the virtual key codes and unmodified characters of our key messages, and the
// key monitor that turns a Tk key event into the filter's call. Main thread only.
#pragma once

#include <cstdint>

// Editor key codes the filter tells apart (the codes of KeyMessageToBindingCode).
constexpr int32_t kEditorKeyEscape = 27;
constexpr int32_t kEditorKeyBackspace = 5010;
constexpr int32_t kEditorKeyTab = 5029;
constexpr int32_t kEditorKeyF3 = 114;
constexpr int32_t kEditorKeyGrave = 96;
constexpr int32_t kEditorKeyR = 82;

// Tk event state bits.
constexpr uint32_t kTkStateShift = 1;
constexpr uint32_t kTkStateControl = 4;  // Command
constexpr uint32_t kTkStateMod1 = 8;     // Option
constexpr uint32_t kTkStateButton1 = 256;

// Decides whether the editor swallows a key event: key in the codes of KeyMessageToBindingCode,
// isDown for a key-down, command when the event carries Command. Reads the held modifiers with
// GetModifierKeyMask. Returns true when the event is consumed (it goes no further).
bool FepScriptEditorKeyFilter(int32_t key, bool isDown, bool command);

// The virtual key code and the character without modifiers of an X key name (Tk's %K: "a", "A",
// "exclam", "Tab", "F3", "Left" ...). False for names the table does not hold.
bool EditorKeyFromKeysym(const char* keysym, int32_t* virtualKey, int32_t* character);

// The key monitor: one Tk key event of the editor window (keysym, Tk state bits, press or release),
// inside a command bracket, with the event's modifiers as the held ones. Returns whether the filter
// consumed it. Does nothing (false) while no monitor is installed.
bool EditorKeyMonitorEvent(const char* keysym, uint32_t state, bool isDown);
