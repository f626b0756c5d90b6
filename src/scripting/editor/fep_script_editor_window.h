// The FepScript editor window: one controller per process holding the text view (a text-editing layer
// view drawn by a Tk text widget), the tree of scripts and files (a ttk treeview) and the window's own
// menu bar, all in one Tk Toplevel. Sets the text view up (styles, the Python lexer), turns its
// notifications into editor behaviour, follows the window becoming and resigning the key window
// (Tk keyboard focus), maps menu actions to the editor's command ids and validates the menu items.
// Relies on the documents, text aids, call-tip layer and tree of this folder, the command brackets
// and the script windows. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "scripting/editor/text_edit_layer.h"

struct TextEditTkView;

// The editor window's controller.
struct QDFepScriptEditorWindowController {
    std::string window;                  // Tk path of the Toplevel; empty when no Tk root exists
    std::string outlineView;             // the ttk treeview of scripts and files
    std::string scintillaViewContainer;  // the frame that holds the text widget
    bool eventMonitor = false;           // the key monitor is installed: exactly while the window is key
    std::string menuBar;                 // the window's menu bar
    TextEditView* scintillaView = nullptr;       // owned
    TextEditTkView* scintillaWidget = nullptr;   // owned; null without Tk
    bool isKeyWindow = false;            // the window has the keyboard focus
    bool textViewFocused = false;        // the focus lies in the text widget
    bool keyChangeActive = false;        // EditorWindowKeyChanged is running
    bool modificationActive = false;     // a modification notification is being handled
    bool completionWasShowing = false;   // a completion list showed at the last modification
    uint32_t lastUpdateTick = 0;         // GetTickCount of the last UI update
    bool justReopened = false;           // a recovery or editable copy reopened the file
};

// The controller, made by the first OpenFepScriptEditor; null before.
extern QDFepScriptEditorWindowController* FepScriptEditorController;

// Makes the controller when there is none: the text view, then the window when a Tk root exists,
// then SetupEditorStyles. A controller made without a Tk root gets its window here once a root
// exists. True when it exists afterwards.
bool CreateFepScriptEditorController();
// Shows the window, brings it forward and focuses the text view.
void ShowFepScriptEditorWindow();
// Hides the window (the controller stays).
void HideFepScriptEditorWindow();
// Sets the window's title (UTF-16).
void SetFepScriptEditorTitle(const char16_t* title);

// Sends one message to the text view; 0 while there is no controller.
intptr_t SendScintilla(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Sets the text view's styles, colours, margins, guides and completion list up, and makes the
// initial document record (read-only). When the controller is made, and again when its window is
// built later (the controller was made without a Tk root).
void SetupEditorStyles();
// Empties the shown document and attaches the Python lexer with its keywords, tab width 4, tabs, and
// modification notifications for insertions and deletions only; undo collection stays off.
void SetupPythonLexer();

// Handles one notification of the text view (the view's procedure brackets it).
void FepScriptEditorNotification(const TextEditNotification& notification);

// The window became or stopped being the key window.
void windowDidBecomeKey();
void windowDidResignKey();
// The window is closing.
void windowWillClose();
// Rescans scripts and files when the window became key; saves modified files when it resigned.
// Does nothing while a call of it runs.
void EditorWindowKeyChanged(bool becameKey);

// The window is key and the focus lies in the text view.
bool IsScriptViewFocused();
// The controller and its container exist and the window is visible.
bool IsFepScriptEditorVisible();
// The caret's line; hover descriptions may always be shown.
int32_t FepScriptEditorCaretLine();
bool FepScriptHoverDescriptionsAllowed();

// The command id of a menu action ("menuEditUndo:" 1 ... "menuEditFindPrev:" 13, "menuHelpCredits:"
// 156), 0 for any other.
int32_t getQDEditorMenuAction(const char* action);
// Runs a menu action inside a command bracket.
void FepScriptEditorMenuAction(const char* action);
// Validates every item of the window's menus: titles and states of the command ids, the Switch item.
void ValidateFepScriptEditorMenu();
// A double click in the tree.
void doubleClick();

// Delivers the text view's owed UI update and brings the widget in step; called after each input.
void RefreshFepScriptEditorView();
// Converts a screen point to the text view's coordinates; false without a window.
bool FepScriptEditorViewPoint(int32_t screenX, int32_t screenY, int32_t* x, int32_t* y);
