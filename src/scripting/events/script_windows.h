// The FepScripts' Tk windows as the application owns them: each window a script announces gets a record
// in its script's list; the application places it (anchored to sides of the editing area, or docked in
// the strip across the top of the main window), moves it with the main window, hides it while a modal
// dialog, another application or a miniaturised main window is in front and restores it afterwards,
// keeps docked windows behind its own, and shows or hides the docked windows of a named script panel.
// Main thread; Tk calls take the interpreter lock for themselves (scripting/host/tk_window_calls.h).
#pragma once

#include <cstdint>

#include "gui/toolkit/script_dock_strip.h"
#include "platform/rectangles.h"
#include "scripting/events/script_window_placement.h"

struct _object;
struct QDFepScript;

// One announced Tk window of a script; owned by the script's list (QDFepScript::windows), in the order
// of announcement, freed when the script stops.
struct QDFepScript_Window {
    uint64_t nativeWindow = 0;  // X window id of the toplevel as the script reported it: only compared
                                // and handed to Tk and X calls that check it, never used as a pointer
    _object* window = nullptr;  // the script's Window object (one reference); null once Tk destroyed it
    uint16_t flags = 0;         // kScriptWindow bits
    uint16_t initialFlags = 0;  // the flags as announced; sides and docking are taken again from it
    Rect32 savedFrame{};        // the frame when the application hid the window
    uint32_t id = 0;            // announcement number, from 1
};

// The editing area and the dock strip at the last placement or repositioning.
extern Rect32 PrevEditArea;
extern Rect32 PrevDockStrip;

// Announces a Tk window of the current FepScript (nothing without one): nativeWindow its X window id,
// sides its anchors ("NSEW", "T" docks; either case), flag the announcement's flag argument, window the
// Window object (a reference is taken). The window is placed and shown when the script call is left.
void AddScriptTkWindow(uint64_t nativeWindow, const char* sides, bool flag, _object* window);
// Tk destroyed window: the first record holding it forgets it (inside a call of its script).
void ScriptTkWindowClosed(_object* window);
// Places the window: first, from its announced anchors (a docked one in the next slot of the strip);
// otherwise moved with the editing area or the strip since the last placement. A window without
// anchors stays where it is; a withdrawn one waits below the strip.
void PlaceScriptWindow(QDFepScript_Window* record, bool first);
// Places and shows every window announced since the last call.
void ShowNewScriptWindows();
// show false hides the windows of the running scripts (native: really hidden, frames saved; otherwise
// only marked), true restores them. Nothing is restored while a file panel is open. Returns whether a
// window that is or was visible was affected.
bool SetScriptWindowsVisible(bool show, bool native);
// Moves every placed window with the editing area and the dock strip after the main window moved,
// changed size or left full screen.
void RepositionScriptWindows();
// Lays the dock strip out anew: the docked, shown windows of running scripts in announcement order.
void LayoutDockedScriptWindows();
// Lowers every placed, docked and shown window below the application's own windows (each view tick).
void KeepDockedWindowsBehind();
// The named script's panel: a script that does not run is started; otherwise its docked windows are
// shown or withdrawn and the strip laid out again. False when no script has that name.
bool ShowNamedFepScriptWindows(const char16_t* name, bool show);

// Whether one of the script's windows has the keyboard focus (the scripting side is asked for each).
bool ScriptWindowHasFocus(const QDFepScript* instance);
// Whether one of the script's windows still exists.
bool ScriptHasLiveWindow(const QDFepScript* instance);
// Destroys the script's Tk windows (ScriptStopInProgress raised while each goes) and frees the records.
// Returns whether one of them was docked.
bool DestroyScriptWindows(QDFepScript* instance);
