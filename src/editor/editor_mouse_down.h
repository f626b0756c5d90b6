// The editing view's press rules and the press record they take. The main view's press handler
// (gui/main_view_press.h) runs them for every press of a mouse button and again with a drag-start kind
// when a press has just become a drag at the press point (platform/mouse_tracking.h). Main thread.
#pragma once

#include <cstdint>

// A press handed to the editor.
struct PressRecord {
    int32_t x;      // points from the view's left edge
    int32_t negY;   // points from the view's top edge, negated
    uint32_t kind;  // the press kind below
    int32_t tag;    // -1 for a press from the view
};

// Press kinds. A kind with bit 1 set is a context press: the secondary button (0xFFFF) or the primary
// button with Control held (2).
constexpr uint32_t PressButtonDown = 1024;
constexpr uint32_t PressDoubleClick = 4;
constexpr uint32_t PressOptionDoubleClick = 1;
constexpr uint32_t PressSecondaryButton = 0xFFFF;
constexpr uint32_t PressControlClick = 2;
constexpr uint32_t PressDragStart = 64;
constexpr uint32_t PressDragStartOption = 16;

// Whether a press of this kind is a context press.
constexpr bool IsContextPress(uint32_t kind) { return (kind & 2u) != 0; }

// The view kind of the main window's editing view; 0-2 are the menu windows.
constexpr int32_t kMainViewKind = 3;

// The press point's place in the view.
struct PressPlace {
    int32_t x;          // points from the view's left edge
    int32_t y;          // points from its top
    float t;            // seconds under the press, at least 0
    bool overRuler;     // the band above the notes area
    bool overPitchAxis; // the keyboard strip
    bool overVerticalBar;
    bool inNoteArea;    // over no border area and no bar line
};

// A press on its way through the editor: its record, its kind once a swallowed double click became a
// plain press, and its place as it was before the press refreshed the hover.
struct EditorPress {
    PressRecord record;
    uint32_t kind;
    PressPlace place;
};

// The first part of a press in the view of viewKind: tells the watcher of presses, fills press and
// answers whether it goes on (not while a drag, the rubber band or the hand drag runs). The press
// handler then refreshes the hover at the press point in the main view.
bool EditorPressBegins(const PressRecord& record, int32_t viewKind, EditorPress* press);
// The part of a press after that hover: a main-view press outside the editing view goes no further,
// one inside it records GUI activity and takes down the credits box; then an open popup menu takes the
// press (a context press goes on to open another). Answers whether the press goes on to the view's
// furniture.
bool EditorPressEntersView(const EditorPress& press, int32_t viewKind);
// The part of a press the furniture passed on: stops a Sound Palette preview, ends live input and MIDI
// learn over the notes and lets the border areas take it. Answers whether the press goes on to the
// editor's rules.
bool EditorPressReachesNotes(const EditorPress& press);
// Whether the FepScript bindings are offered the press before the rules: a plain, double or context
// press over the notes area.
bool PressOfferedToBindings(const EditorPress& press);
// The rest of the press: changes the selection by the edit mode and the modifier keys (context press,
// press by target, double and triple clicks), or on a drag start chooses DragAction and installs the drag
// callbacks. Takes the edit lock after the border areas and releases it on every path.
void EditorPressRules(const EditorPress& press);

// The release's deferred selection: the hovered note becomes the only selection. Takes the edit lock.
void ApplyDeferredSelect();

// Called by EditorPressBegins with its arguments before it acts: a watcher of the presses that reach the
// editor. The program has none; its composition root installs one that ignores them.
using EditorMouseDownHook = void (*)(const PressRecord* record, int32_t viewKind);

// Installs the hook EditorPressBegins calls and returns the one it replaces; a press stops the program
// when none is installed. Main thread.
EditorMouseDownHook SetEditorMouseDownHook(EditorMouseDownHook hook);
