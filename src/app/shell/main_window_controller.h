// The main window and its main view (gui/main_opengl_view.h), whose 1 ms tick pumps the window
// system's events (the window events come back here: closing the window ends the run loop) and runs the
// work posted to the main-thread queue (deferred boxes among it). Main thread.
#pragma once

// Makes the main window (its handle goes into MainWindowSlots, platform/main_window_slots.h) and starts
// the view's tick. False when the window system gave no window.
// Interim: a plain 960 x 685 window without menus, title updates or frame autosave.
bool CreateMainWindowController();
// Stops the tick, closes the main window and empties its slot.
void FreeMainWindowController();

// Ends the run loop at the next opportunity (the main window was closed, or the user quit).
void RequestApplicationQuit();
// True once RequestApplicationQuit was called; the run loop without Tk polls it.
bool ApplicationQuitRequested();
