// The FepScript editor window (see fep_script_editor_window.h). Sections: the controller and the Tk
// window, text view set-up, notifications, key window changes, menus, Tk event commands. The window's
// Tcl procedures live in the namespace ::korvo::fse and call back through the Tcl commands made here;
// words reach Tcl as separate objects, never as scripts built from texts. Main thread only.
#include "scripting/editor/fep_script_editor_window.h"

#include <tcl.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <vector>

#include "document/document_changes.h"
#include "scripting/host/yes_no_question.h"
#include "gui/toolkit/in_view_menus_close.h"
#include "platform/clocks.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_call_tips.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_keys.h"
#include "scripting/editor/fep_script_info_window.h"
#include "scripting/editor/fep_script_reference.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/editor/fep_script_tree.h"
#include "scripting/editor/text_edit_tk_view.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_name_prompts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/tk_interpreter.h"
#include "scripting/events/script_windows.h"

// Null until CreateFepScriptEditorController makes it, and nothing here deletes it afterwards. Tcl
// callbacks and public functions therefore test for null before they use it.
QDFepScriptEditorWindowController* FepScriptEditorController = nullptr;

namespace {

// ---- the controller and the Tk window ----

constexpr const char* kWindowPath = ".korvo_fse";
// One string of words separated by spaces, the form SCI_SETKEYWORDS takes; SetupPythonLexer sends
// it as keyword set 0.
constexpr const char* kKeywordList =
    "and as assert break class continue def del elif else except exec False finally for from global if import in "
    "is lambda None not or pass print raise return True try while with yield async await";

// Red goes into the lowest byte, the colour order of the Scintilla messages: Rgb(255, 160, 0) is
// 0x00A0FF, not 0xFFA000.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | (green << 8) | (blue << 16); }

// The window: a Toplevel with its menu bar, a paned window holding the tree and the text widget with
// its scroll bars. The text widget and the tree get the monitor's binding tag first, so the key filter
// sees every key before them; the text widget's own class tag is ours, so Tk never edits its text.
constexpr const char* kWindowProcedures = R"tcl(
namespace eval ::korvo::fse {}
proc ::korvo::fse::build {w} {
    toplevel $w -background black
    wm withdraw $w
    wm title $w "FepScript Editor"
    wm geometry $w 1000x680
    wm protocol $w WM_DELETE_WINDOW ::korvo::fse::on_close
    menu $w.menubar -tearoff 0
    $w configure -menu $w.menubar
    ttk::panedwindow $w.pane -orient horizontal
    ttk::treeview $w.pane.tree -show tree -selectmode browse
    frame $w.pane.container -background black
    set t $w.pane.container.text
    text $t -wrap none -undo 0 -background black -foreground white -insertbackground white \
        -borderwidth 0 -highlightthickness 0 -padx 2 -pady 0 -exportselection 0 -insertwidth 2 \
        -yscrollcommand [list ::korvo::fse::on_scrolled $w.pane.container.vs] \
        -xscrollcommand [list ::korvo::fse::on_scrolled $w.pane.container.hs]
    ttk::scrollbar $w.pane.container.vs -orient vertical -command [list ::korvo::fse::on_scroll $t yview]
    ttk::scrollbar $w.pane.container.hs -orient horizontal -command [list ::korvo::fse::on_scroll $t xview]
    grid $t -row 0 -column 0 -sticky nsew
    grid $w.pane.container.vs -row 0 -column 1 -sticky ns
    grid $w.pane.container.hs -row 1 -column 0 -sticky ew
    grid rowconfigure $w.pane.container 0 -weight 1
    grid columnconfigure $w.pane.container 0 -weight 1
    $w.pane add $w.pane.tree -weight 0
    $w.pane add $w.pane.container -weight 1
    pack $w.pane -fill both -expand 1
    bindtags $t [list KorvoEditorMonitor $t KorvoScriptText $w all]
    bindtags $w.pane.tree [list KorvoEditorMonitor $w.pane.tree Treeview $w all]
    bind KorvoEditorMonitor <KeyPress> {if {[::korvo::fse::on_key %W %K %s 1 %A %t]} break}
    bind KorvoEditorMonitor <KeyRelease> {if {[::korvo::fse::on_key %W %K %s 0 %A %t]} break}
    bind KorvoScriptText <Button-1> {::korvo::fse::on_mouse press %x %y %s}
    bind KorvoScriptText <B1-Motion> {::korvo::fse::on_mouse drag %x %y %s}
    bind KorvoScriptText <Double-Button-1> {::korvo::fse::on_mouse double %x %y %s}
    bind KorvoScriptText <Motion> {::korvo::fse::on_motion %X %Y}
    bind KorvoScriptText <Button-4> {::korvo::fse::on_scroll %W yview scroll -3 units}
    bind KorvoScriptText <Button-5> {::korvo::fse::on_scroll %W yview scroll 3 units}
    bind KorvoScriptText <MouseWheel> {::korvo::fse::on_scroll %W yview scroll [expr {-%D / 40}] units}
    bind $w <FocusIn> ::korvo::fse::on_focus
    bind $w <FocusOut> ::korvo::fse::on_focus
    bind $w.pane.tree <Double-Button-1> {::korvo::fse::on_doubleclick; break}
}
proc ::korvo::fse::on_scroll {t args} {
    $t {*}$args
    ::korvo::fse::on_scrolled {} {*}[$t yview]
}
)tcl";

// One item of the window's menus.
struct EditorMenuRow {
    const char* menu;         // "File", "Edit", "View", "Help"; null: a separator in the menu before
    const char* title;        // shown until validation gives a title
    // Must match the strings in getQDEditorMenuAction, or those FepScriptEditorMenuAction compares
    // itself, down to the closing colon.
    const char* action;       // the action selector
    // Tk only draws this text. The key that acts is in kAccelerators, so a changed shortcut has to
    // be changed in both tables.
    const char* accelerator;  // shown beside the title
    bool checkable;
};
// The rows of one menu must stand together, because BuildMenus starts a new menu whenever the name
// changes. A separator goes into the menu of the row before it, so it cannot be the first row.
constexpr EditorMenuRow kMenuRows[] = {
    {"File", "Save", "menuFileSave:", "Ctrl+S", false},
    {"Edit", "Undo", "menuEditUndo:", "Ctrl+Z", false},
    {"Edit", "Redo", "menuEditRedo:", "Shift+Ctrl+Z", false},
    {nullptr, nullptr, nullptr, nullptr, false},
    {"Edit", "Cut", "cut:", "Ctrl+X", false},
    {"Edit", "Copy", "copy:", "Ctrl+C", false},
    {"Edit", "Paste", "paste:", "Ctrl+V", false},
    {"Edit", "Delete", "delete:", "", false},
    {"Edit", "Select All", "selectAll:", "Ctrl+A", false},
    {nullptr, nullptr, nullptr, nullptr, false},
    {"Edit", "Find Text Under Cursor", "menuEditFind:", "Ctrl+F", false},
    {"Edit", "Find Next", "menuEditFindNext:", "Ctrl+G", false},
    {"Edit", "Find Previous", "menuEditFindPrev:", "Shift+Ctrl+G", false},
    {nullptr, nullptr, nullptr, nullptr, false},
    {"Edit", "Run FepScript", "menuEditRunStop:", "Ctrl+R", false},
    {nullptr, nullptr, nullptr, nullptr, false},
    {"Edit", "Show Object Descriptions", "menuEditDescPopUp:", "", true},
    {"View", "Switch FepScript", "menuViewSwitchFepScript:", "Ctrl+`", false},
    {"Help", "How To Create FepScripts", "menuEditFepScriptRef:", "", false},
    {"Help", "Credits", "menuHelpCredits:", "", false},
};

// Key equivalents of the menus: key (a binding code), with Shift, the action.
struct EditorAccelerator {
    // Letters are upper case here, since KeyCommand raises the character before it compares.
    int32_t key;
    // Compared for equality, not as a minimum: Ctrl+Z undoes, Shift+Ctrl+Z redoes, and
    // Shift+Ctrl+S matches no row.
    bool shift;
    const char* action;
};
// Redo has two keys, Ctrl+Y and Shift+Ctrl+Z, while its menu item shows only the second.
constexpr EditorAccelerator kAccelerators[] = {
    {'S', false, "menuFileSave:"},   {'Z', false, "menuEditUndo:"},     {'Z', true, "menuEditRedo:"},
    {'Y', false, "menuEditRedo:"},   {'X', false, "cut:"},              {'C', false, "copy:"},
    {'V', false, "paste:"},          {'A', false, "selectAll:"},        {'F', false, "menuEditFind:"},
    {'G', false, "menuEditFindNext:"}, {'G', true, "menuEditFindPrev:"}, {'R', false, "menuEditRunStop:"},
};

// The Tk path and index of each menu item, filled when the menus are built.
struct BuiltMenuItem {
    std::string menuPath;
    // Counts separators as well, because Tk numbers them like any entry.
    int32_t index;
    // Points into the constant table kMenuRows, so it stays valid when the vector grows or is
    // rebuilt.
    const EditorMenuRow* row;
};
std::vector<BuiltMenuItem> BuiltMenuItems;

std::string TextPath() { return std::string(kWindowPath) + ".pane.container.text"; }

// A missing argument reads as an empty text, which atoi turns into 0, so the commands need no
// check of the argument count.
const char* ArgumentText(Tcl_Obj* const objv[], int objc, int index) { return index < objc ? Tcl_GetString(objv[index]) : ""; }

void SetResult(Tcl_Interp* interp, int value) { Tcl_SetObjResult(interp, Tcl_NewIntObj(value)); }

// Every notification of the view comes through here and gets its own command bracket, even when
// the message that caused it was sent from inside another one.
void ViewNotification(TextEditView*, const TextEditNotification& notification) {
    BeginAppCommand(true, true);
    FepScriptEditorNotification(notification);
    EndAppCommand();
}

void BuildMenus() {
    const std::string bar = std::string(kWindowPath) + ".menubar";
    FepScriptEditorController->menuBar = bar;
    // The window may be built again, and items of the earlier menus would then be validated twice.
    BuiltMenuItems.clear();
    std::string lastMenu;
    int32_t index = 0;
    for (const EditorMenuRow& row : kMenuRows) {
        if (row.menu == nullptr) {
            TkEvaluate({bar + "." + lastMenu, "add", "separator"}, nullptr);
            // The separator takes an index of its own. In the Edit menu Undo is 0, Redo 1, the
            // separator 2 and Cut 3; without this step validation would change the wrong entries.
            ++index;
            continue;
        }
        // Tk does not accept window names that begin with a capital letter, so "File" becomes the
        // path part "file" while the label keeps its capital.
        std::string lower = row.menu;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string path = bar + "." + lower;
        if (lower != lastMenu) {
            // Without a tear-off entry the first item has index 0, as the counting here expects.
            // The post command validates titles and states each time the menu is about to open.
            TkEvaluate({"menu", path, "-tearoff", "0", "-postcommand", "::korvo::fse::on_validate"}, nullptr);
            TkEvaluate({bar, "add", "cascade", "-label", row.menu, "-menu", path}, nullptr);
            lastMenu = lower;
            index = 0;
        }
        if (row.checkable) {
            // The check mark follows a Tcl array element named after the action, which
            // ValidateFepScriptEditorMenu sets later. It starts at 0, unchecked.
            TkEvaluate({"set", "::korvo::fse::check(" + std::string(row.action) + ")", "0"}, nullptr);
            TkEvaluate({path, "add", "checkbutton", "-label", row.title, "-accelerator", row.accelerator, "-variable",
                        "::korvo::fse::check(" + std::string(row.action) + ")", "-command", "::korvo::fse::on_menu " + std::string(row.action)},
                       nullptr);
        } else {
            // Tk evaluates the command option as a script when the item is chosen. Joining the
            // text is possible because the actions are constants of this file, each a single word.
            TkEvaluate({path, "add", "command", "-label", row.title, "-accelerator", row.accelerator, "-command",
                        "::korvo::fse::on_menu " + std::string(row.action)},
                       nullptr);
        }
        BuiltMenuItems.push_back({path, index, &row});
        ++index;
    }
}

// ---- Tk event commands ----

// Keys the text view handles itself once the filter let them through: moves, deletions, typing.
bool HandleTextKey(const std::string& keysym, uint32_t state, const std::string& characters) {
    // The controller is not tested here; KeyCommand, the only caller, has done so.
    TextEditView* view = FepScriptEditorController->scintillaView;
    const bool extend = (state & kTkStateShift) != 0;
    const int32_t caret = view->caret;
    const int32_t line = static_cast<int32_t>(TextEditMessage(view, SCI_LINEFROMPOSITION, static_cast<uintptr_t>(caret)));
    // Taken afresh from the caret at each key, so Up and Down keep no memory of the column from
    // which a series of moves began.
    const int32_t column = TextEditColumnOf(view, caret);
    const int32_t selectionStart = std::min(view->caret, view->anchor);
    const int32_t selectionEnd = std::max(view->caret, view->anchor);
    // Page Up and Page Down move the caret this many lines.
    const int32_t pageLines = 20;
    // The line length counts the newline, which End must stay in front of. A line "abc" with its
    // newline starting at 10 has length 4 and end 14; the character at 13 is the newline, so the
    // result is 13. The last line has no newline and keeps its full end; an empty one gives its
    // start.
    auto lineEnd = [&](int32_t of) {
        const intptr_t start = TextEditMessage(view, SCI_POSITIONFROMLINE, static_cast<uintptr_t>(of));
        const intptr_t length = TextEditMessage(view, SCI_LINELENGTH, static_cast<uintptr_t>(of));
        const intptr_t end = start + length;
        return static_cast<int32_t>(end > start && end <= TextEditMessage(view, SCI_GETLENGTH) &&
                                            TextEditMessage(view, SCI_GETCHARAT, static_cast<uintptr_t>(end - 1)) == '\n'
                                        ? end - 1
                                        : end);
    };
    if (keysym == "Left") {
        // Without Shift a selection collapses to its near side instead of moving the caret by a
        // character: with 5 to 9 selected, Left goes to 5 and Right to 9. With Shift the caret
        // moves on from where it is and the anchor stays.
        TextEditMoveCaret(view, !extend && selectionEnd > selectionStart ? selectionStart : TextEditPositionBefore(view, caret), extend);
    } else if (keysym == "Right") {
        TextEditMoveCaret(view, !extend && selectionEnd > selectionStart ? selectionEnd : TextEditPositionAfter(view, caret), extend);
    } else if (keysym == "Up" || keysym == "Down" || keysym == "Prior" || keysym == "Next") {
        const int32_t step = keysym == "Up" ? -1 : keysym == "Down" ? 1 : keysym == "Prior" ? -pageLines : pageLines;
        // An open completion list takes only the single steps. Page Up and Page Down move the
        // caret even while the list shows.
        if (view->autocActive && (keysym == "Up" || keysym == "Down")) {
            TextEditMoveCompletion(view, step);
        } else {
            const int32_t lines = static_cast<int32_t>(TextEditMessage(view, SCI_GETLINECOUNT));
            TextEditMoveCaret(view, TextEditPositionAtColumn(view, std::clamp(line + step, 0, lines - 1), column), extend);
        }
    } else if (keysym == "Home") {
        TextEditMoveCaret(view, static_cast<int32_t>(TextEditMessage(view, SCI_POSITIONFROMLINE, static_cast<uintptr_t>(line))), extend);
    } else if (keysym == "End") {
        TextEditMoveCaret(view, lineEnd(line), extend);
    } else if (keysym == "BackSpace") {
        TextEditDeleteCharacter(view, true);
    } else if (keysym == "Delete") {
        TextEditDeleteCharacter(view, false);
    } else if (keysym == "Return" || keysym == "KP_Enter" || keysym == "Tab") {
        // With a completion list open, Return and Tab take the highlighted row and insert no
        // newline or tab of their own.
        if (view->autocActive) {
            TextEditChooseCompletion(view);
        } else {
            TextEditTypeText(view, keysym == "Tab" ? "\t" : "\n");
        }
    } else if (keysym == "ISO_Left_Tab") {
        // Shift+Tab changes nothing in the text but counts as handled, so Tk's general binding
        // does not move the focus out of the text view.
        return true;
    } else if (keysym == "Escape") {
        TextEditMessage(view, SCI_CANCEL);
    } else if (!characters.empty() && static_cast<unsigned char>(characters[0]) >= 0x20 && characters[0] != 0x7f) {
        // Control characters and 0x7f do not get here. The test reads the first byte as unsigned,
        // so the lead byte of a UTF-8 character beyond ASCII passes as well.
        TextEditTypeText(view, characters);
    } else {
        // Keys without text, such as a bare Shift or F5, stay unhandled and go on to the remaining
        // Tk bindings.
        return false;
    }
    return true;
}

// The last key release: the display repeats a held key as a release and a press of the same time.
std::string LastReleasedKeysym;
// Kept as Tk's text and only compared for equality, never calculated with.
std::string LastReleaseTime;

// ::korvo::fse::on_key widget keysym state down characters time → 1 when the event goes no further.
// The key filter sees a repeated press as no key-down.
int KeyCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (FepScriptEditorController == nullptr) {
        SetResult(interp, 0);
        return TCL_OK;
    }
    const std::string widget = ArgumentText(objv, objc, 1);
    const std::string keysym = ArgumentText(objv, objc, 2);
    const uint32_t state = static_cast<uint32_t>(std::atoi(ArgumentText(objv, objc, 3)));
    const bool isDown = std::atoi(ArgumentText(objv, objc, 4)) != 0;
    const std::string characters = ArgumentText(objv, objc, 5);
    const std::string time = ArgumentText(objv, objc, 6);
    // A held key arrives as a release and a press with the same name and time. With a release of
    // "a" at 5000, a press of "a" at 5000 is a repeat, while one at 5090 is a new stroke.
    const bool repeated = isDown && !time.empty() && keysym == LastReleasedKeysym && time == LastReleaseTime;
    if (!isDown) {
        LastReleasedKeysym = keysym;
        LastReleaseTime = time;
    }
    // A repeat is passed to the filter as not down: holding F3 searches once and holding Tab moves
    // one placeholder, yet both stay consumed. The code below uses the real isDown, so a held
    // letter or arrow that the filter lets through still repeats in the text.
    if (EditorKeyMonitorEvent(keysym.c_str(), state, isDown && !repeated)) {
        RefreshFepScriptEditorView();
        SetResult(interp, 1);
        return TCL_OK;
    }
    bool handled = false;
    // Reached only by Command keys that the filter let pass. The accelerators work with the focus
    // in the tree too, because this branch does not require the text widget.
    if (isDown && (state & kTkStateControl) != 0) {
        int32_t virtualKey = 0;
        int32_t character = 0;
        if (EditorKeyFromKeysym(keysym.c_str(), &virtualKey, &character)) {
            // The character in the key table is the one without modifiers, so Shift has to be
            // compared separately below; 's' becomes 'S' to match the accelerator rows.
            const int32_t key = std::toupper(character);
            for (const EditorAccelerator& accelerator : kAccelerators) {
                if (accelerator.key == key && accelerator.shift == ((state & kTkStateShift) != 0)) {
                    FepScriptEditorMenuAction(accelerator.action);
                    handled = true;
                    break;
                }
            }
        }
        // Other Command keys reach the text view, which has no use for them.
        handled = handled || widget == TextPath();
    } else if (isDown && widget == TextPath()) {
        // Plain keys are handled only when they were pressed in the text widget. Those of the tree
        // return 0, which lets the Treeview bindings work the arrows.
        BeginAppCommand(true, false);
        handled = HandleTextKey(keysym, state, characters);
        EndAppCommand();
    }
    // The view changes its own state first and the Tk widget is brought in line here, once per
    // key, after the command bracket is closed.
    RefreshFepScriptEditorView();
    SetResult(interp, handled ? 1 : 0);
    return TCL_OK;
}

// ::korvo::fse::on_mouse kind x y state: a click, drag or double click in the text view.
int MouseCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr || controller->scintillaWidget == nullptr) return TCL_OK;
    const std::string kind = ArgumentText(objv, objc, 1);
    const std::string point = std::string("@") + ArgumentText(objv, objc, 2) + "," + ArgumentText(objv, objc, 3);
    const uint32_t state = static_cast<uint32_t>(std::atoi(ArgumentText(objv, objc, 4)));
    // Tk reads "@x,y" as the text index under that pixel, which is then turned into a position of
    // the text view. A negative answer means there is none, and the click is ignored.
    const int32_t position = TextEditTkPositionOfIndex(controller->scintillaWidget, point);
    if (position < 0) return TCL_OK;
    BeginAppCommand(true, false);
    TextEditView* view = controller->scintillaView;
    if (kind == "double") {
        // The last argument restricts the word to word characters, so a double click on
        // punctuation does not select a run of punctuation.
        const int32_t start = static_cast<int32_t>(TextEditMessage(view, SCI_WORDSTARTPOSITION, static_cast<uintptr_t>(position), 1));
        const int32_t end = static_cast<int32_t>(TextEditMessage(view, SCI_WORDENDPOSITION, static_cast<uintptr_t>(position), 1));
        // The order makes the selection: the first move drops the old one and puts the anchor at
        // the word's start, the second stretches it to the end and leaves the caret there.
        TextEditMoveCaret(view, start, false);
        TextEditMoveCaret(view, end, true);
    } else {
        // A drag or a click with Shift keeps the anchor and extends the selection; a plain press
        // sets both ends to the clicked position.
        TextEditMoveCaret(view, position, kind == "drag" || (state & kTkStateShift) != 0);
    }
    // The text widget does not carry Tk's Text class tag, so nothing else would give it the
    // keyboard focus on a click.
    if (kind == "press") TkEvaluate({"focus", TextPath()}, nullptr);
    EndAppCommand();
    RefreshFepScriptEditorView();
    return TCL_OK;
}

// ::korvo::fse::on_completion_click row double: a press on a row of the completion list highlights
// it, as the arrow keys would (its description follows); a double click takes it, as Return or Tab
// would.
int CompletionClickCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr || controller->scintillaView == nullptr) return TCL_OK;
    TextEditView* view = controller->scintillaView;
    const int32_t row = std::atoi(ArgumentText(objv, objc, 1));
    // The list can be closed or shorter by the time the event arrives, so the row is checked
    // against the present items.
    if (!view->autocActive || row < 0 || row >= static_cast<int32_t>(view->autocItems.size())) return TCL_OK;
    BeginAppCommand(true, false);
    // The view moves its highlight by a difference: from row 2 to a click on row 5 is a step of 3.
    // A click on the highlighted row sends no move.
    if (row != view->autocSelected) TextEditMoveCompletion(view, row - view->autocSelected);
    if (std::atoi(ArgumentText(objv, objc, 2)) != 0) TextEditChooseCompletion(view);
    EndAppCommand();
    RefreshFepScriptEditorView();
    return TCL_OK;
}

// ::korvo::fse::on_motion screenX screenY
int MotionCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    if (FepScriptEditorController == nullptr) return TCL_OK;
    BeginAppCommand(true, false);
    // The coordinates are screen pixels, from the binding's %X and %Y, unlike the widget
    // coordinates that MouseCommand gets.
    EditorMouseMoved(std::atoi(ArgumentText(objv, objc, 1)), std::atoi(ArgumentText(objv, objc, 2)));
    EndAppCommand();
    RefreshFepScriptEditorView();
    return TCL_OK;
}

// ::korvo::fse::on_menu action
int MenuCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    FepScriptEditorMenuAction(ArgumentText(objv, objc, 1));
    return TCL_OK;
}

// Runs as the post command of each menu, so titles, check marks and states are brought up to date
// before the menu shows.
int ValidateCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    ValidateFepScriptEditorMenu();
    return TCL_OK;
}

// The focus moved: once the run loop is idle, the window's key state is read from Tk.
bool FocusCheckQueued = false;

void CheckFocusWhenIdle(ClientData) {
    // Cleared before the work, because the handlers below can move the focus themselves and that
    // change must be able to queue another check.
    FocusCheckQueued = false;
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr || controller->window.empty()) return;
    std::string focused;
    TkEvaluate({"focus"}, &focused);
    // Tk gives the path of the focused widget, so ".korvo_fse.pane.tree" starts with the window's
    // path and counts as the window being key. With the focus outside the application the answer
    // is empty and the window is not key.
    const bool isKey = focused.rfind(controller->window, 0) == 0;
    // Set before the handlers run and also when the window stays key, so a move between tree and
    // text updates it without any key window change.
    controller->textViewFocused = focused == TextPath();
    // The handlers run only on a real change. isKeyWindow is set before the call, so code running
    // inside the handler already sees the new state.
    if (isKey && !controller->isKeyWindow) {
        controller->isKeyWindow = true;
        windowDidBecomeKey();
    } else if (!isKey && controller->isKeyWindow) {
        controller->isKeyWindow = false;
        windowDidResignKey();
    }
}

int FocusCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    // A move inside the window brings a FocusOut and a FocusIn. Both lead to one check at idle
    // time, when the focus has settled; reacting to each would save and rescan the scripts for
    // nothing.
    if (!FocusCheckQueued) {
        FocusCheckQueued = true;
        Tcl_DoWhenIdle(CheckFocusWhenIdle, nullptr);
    }
    return TCL_OK;
}

// ::korvo::fse::on_scrolled scrollbar first last: Tk scrolled the text.
int ScrolledCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    const std::string scrollbar = ArgumentText(objv, objc, 1);
    // The Tcl procedure on_scroll passes an empty scrollbar name: it only reports that the text
    // scrolled, and there is no scrollbar to set.
    if (!scrollbar.empty()) TkEvaluate({scrollbar, "set", ArgumentText(objv, objc, 2), ArgumentText(objv, objc, 3)}, nullptr);
    if (FepScriptEditorController != nullptr && FepScriptEditorController->scintillaWidget != nullptr) {
        NoteTextEditTkScrolled(FepScriptEditorController->scintillaWidget);
    }
    return TCL_OK;
}

int CloseCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    BeginAppCommand(true, false);
    // The completion list and the descriptions are put away before the window is hidden. The
    // window is only withdrawn, not destroyed, so the documents and the view stay as they are.
    windowWillClose();
    HideFepScriptEditorWindow();
    EndAppCommand();
    return TCL_OK;
}

int DoubleClickCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    doubleClick();
    return TCL_OK;
}

bool BuildWindow(QDFepScriptEditorWindowController* controller) {
    Tcl_Interp* interp = TkInterpreter;
    // Without an interpreter the window path stays empty, and the next
    // CreateFepScriptEditorController tries again.
    if (interp == nullptr) return false;
    std::string exists;
    if (!TkEvaluate({"winfo", "exists", kWindowPath}, &exists)) return false;
    // Creating a toplevel under an existing path fails in Tk, so a window left under this name
    // goes first.
    if (exists == "1") TkEvaluate({"destroy", kWindowPath}, nullptr);
    TkEvaluate({"eval", kWindowProcedures}, nullptr);
    // The commands are made before the build procedure runs, because the bindings and scroll
    // commands of the new widgets call them by name. Making a command again replaces the earlier
    // one.
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_key", KeyCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_mouse", MouseCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_motion", MotionCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_menu", MenuCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_validate", ValidateCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_focus", FocusCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_scrolled", ScrolledCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_close", CloseCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_doubleclick", DoubleClickCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::fse::on_completion_click", CompletionClickCommand, nullptr, nullptr);
    // The part in brackets is evaluated at the time of the click and gives the list row nearest to
    // the pointer. The last word is the double-click flag that CompletionClickCommand reads.
    TkEvaluate({"bind", kTextEditCompletionBindTag, "<Button-1>", "::korvo::fse::on_completion_click [%W nearest %y] 0"}, nullptr);
    TkEvaluate({"bind", kTextEditCompletionBindTag, "<Double-Button-1>", "::korvo::fse::on_completion_click [%W nearest %y] 1"}, nullptr);
    if (!TkEvaluate({"::korvo::fse::build", kWindowPath}, nullptr)) return false;
    // Set only after the build succeeded. Everything else here takes an empty path to mean that
    // there is no window.
    controller->window = kWindowPath;
    controller->outlineView = std::string(kWindowPath) + ".pane.tree";
    controller->scintillaViewContainer = std::string(kWindowPath) + ".pane.container";
    BuildMenus();
    return true;
}

// Bold and italic are only switched on, never off. That is enough because SCI_STYLECLEARALL has
// reset each style to the plain default before.
void SetStyle(int32_t style, uint32_t fore, uint32_t back, bool bold, bool italic) {
    SendScintilla(SCI_STYLESETFORE, static_cast<uintptr_t>(style), fore);
    SendScintilla(SCI_STYLESETBACK, static_cast<uintptr_t>(style), back);
    if (bold) SendScintilla(SCI_STYLESETBOLD, static_cast<uintptr_t>(style), 1);
    if (italic) SendScintilla(SCI_STYLESETITALIC, static_cast<uintptr_t>(style), 1);
}

// The two alpha values are the opacity of the box's filling and of its outline, so the text under
// the mark stays readable.
void SetIndicator(int32_t indicator, uint32_t colour, int32_t alpha, int32_t outlineAlpha) {
    SendScintilla(SCI_INDICSETSTYLE, static_cast<uintptr_t>(indicator), INDIC_ROUNDBOX);
    SendScintilla(SCI_INDICSETFORE, static_cast<uintptr_t>(indicator), colour);
    SendScintilla(SCI_INDICSETALPHA, static_cast<uintptr_t>(indicator), alpha);
    SendScintilla(SCI_INDICSETOUTLINEALPHA, static_cast<uintptr_t>(indicator), outlineAlpha);
}

}  // namespace

bool CreateFepScriptEditorController() {
    // May be called repeatedly. The first call makes the controller and its text view; a later one
    // only adds the window if that is still lacking, and a call with both in place changes
    // nothing.
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    const bool isNew = controller == nullptr;
    if (isNew) {
        controller = new QDFepScriptEditorWindowController();
        controller->scintillaView = CreateTextEditView();
        controller->scintillaView->notify = ViewNotification;
        controller->scintillaView->owner = controller;
        // Published before the window and the styles are made: BuildMenus writes through the
        // global, and SendScintilla does nothing while it is null, so the style messages would be
        // lost.
        FepScriptEditorController = controller;
    }
    // A controller made while there was no Tk root holds the text view alone: it gets its window as
    // soon as a root exists, instead of staying without one for the rest of the session.
    const bool windowBuilt = controller->window.empty() && BuildWindow(controller);
    // The Tk side of the view attaches to a text widget that BuildWindow has just created, so it
    // cannot be made any earlier.
    if (windowBuilt) controller->scintillaWidget = CreateTextEditTkView(controller->scintillaView, TextPath());
    // The styles are sent when the view is new and again when its window arrives later.
    // AddInitialScriptDocument copes with the second run, as a document that has a record keeps
    // it.
    if (isNew || windowBuilt) {
        SetupEditorStyles();
        RefreshFepScriptEditorView();
    }
    // True even when no window could be built; callers that need one must look at the controller's
    // window path.
    return true;
}

void ShowFepScriptEditorWindow() {
    const QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr || controller->window.empty()) return;
    // A withdrawn window has to be mapped before it can be raised or take the focus. The force
    // option claims the focus even when another application has it.
    TkEvaluate({"wm", "deiconify", controller->window}, nullptr);
    TkEvaluate({"raise", controller->window}, nullptr);
    TkEvaluate({"focus", "-force", TextPath()}, nullptr);
}

void HideFepScriptEditorWindow() {
    const QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr || controller->window.empty()) return;
    TkEvaluate({"wm", "withdraw", controller->window}, nullptr);
}

void SetFepScriptEditorTitle(const char16_t* title) {
    const QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr || controller->window.empty()) return;
    // The title travels as one word, so brackets or dollar signs in a file name are not evaluated
    // by Tcl.
    TkEvaluate({"wm", "title", controller->window, WideToUtf8(title)}, nullptr);
}

intptr_t SendScintilla(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Without a controller each query answers 0, which callers read as an empty text or the first
    // position.
    if (FepScriptEditorController == nullptr) return 0;
    return TextEditMessage(FepScriptEditorController->scintillaView, message, wParam, lParam);
}

// ---- text view set-up ----

void SetupEditorStyles() {
    constexpr uint32_t kBlack = Rgb(0, 0, 0);
    constexpr uint32_t kWhite = Rgb(255, 255, 255);
    // The default style is completed first and then copied to all styles by SCI_STYLECLEARALL. Any
    // colour set before that message would be wiped out, so the order must stay.
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<intptr_t>("Menlo"));
    SendScintilla(SCI_STYLESETSIZE, STYLE_DEFAULT, 12);
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, kBlack);
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, kBlack);
    SendScintilla(SCI_STYLECLEARALL, 0, 0);
    SendScintilla(SCI_SETCARETFORE, kWhite, 0);
    SendScintilla(SCI_SETCARETLINEBACK, kBlack, 0);
    // The 1 tells the view to use the given colour for the selection's background.
    SendScintilla(SCI_SETSELBACK, 1, Rgb(69, 97, 121));
    SetStyle(0, Rgb(255, 64, 64), kBlack, false, false);
    SetStyle(1, Rgb(0, 160, 0), kBlack, true, false);
    SetStyle(2, Rgb(255, 255, 255), kBlack, false, false);
    SetStyle(3, Rgb(160, 160, 160), kBlack, false, false);
    SetStyle(4, Rgb(160, 160, 160), kBlack, false, false);
    SetStyle(5, Rgb(255, 192, 96), kBlack, false, false);
    SetStyle(6, Rgb(255, 0, 128), Rgb(64, 0, 32), true, false);
    SetStyle(7, Rgb(255, 255, 160), Rgb(64, 64, 32), true, false);
    SetStyle(8, Rgb(255, 128, 128), kBlack, true, false);
    SetStyle(9, Rgb(255, 64, 64), kBlack, true, false);
    SetStyle(10, Rgb(255, 255, 255), kBlack, false, false);
    SetStyle(11, Rgb(255, 255, 192), kBlack, false, false);
    SetStyle(12, Rgb(0, 255, 0), kBlack, true, false);
    SetStyle(15, Rgb(255, 128, 0), kBlack, false, true);
    SetStyle(13, Rgb(160, 160, 160), kBlack, false, false);
    SetStyle(14, Rgb(255, 192, 96), kBlack, false, false);
    SetStyle(16, Rgb(160, 160, 160), kBlack, false, false);
    SetStyle(17, Rgb(160, 160, 160), kBlack, false, false);
    SetStyle(18, Rgb(0, 255, 128), Rgb(0, 64, 32), true, false);
    SetStyle(19, Rgb(255, 255, 128), Rgb(64, 64, 32), true, false);
    // The view hands out the number of a fresh style, and the offset makes annotation style 0 mean
    // that one. If it were 256, an annotation with style 0 would be drawn with 256 and leave the
    // lexer's styles alone.
    const intptr_t annotationStyle = SendScintilla(SCI_ALLOCATEEXTENDEDSTYLES, 1, 0);
    SendScintilla(SCI_ANNOTATIONSETSTYLEOFFSET, static_cast<uintptr_t>(annotationStyle), 0);
    SetStyle(static_cast<int32_t>(annotationStyle), Rgb(255, 224, 224), Rgb(128, 0, 0), true, true);
    // Carries the dark red background on to the right edge, so an error reads as a full bar and
    // not only as coloured words.
    SendScintilla(SCI_STYLESETEOLFILLED, static_cast<uintptr_t>(annotationStyle), 1);
    SendScintilla(SCI_SETMARGINS, 0, 0);
    SendScintilla(SCI_SETMARGINWIDTHN, 0, 0);
    SetStyle(STYLE_BRACELIGHT, kWhite, kBlack, true, true);
    SetStyle(STYLE_BRACEBAD, Rgb(255, 0, 0), kBlack, true, false);
    SendScintilla(SCI_SETINDENTATIONGUIDES, 2, 0);
    SetStyle(STYLE_INDENTGUIDE, Rgb(96, 96, 96), kBlack, false, false);
    SendScintilla(SCI_AUTOCSETMAXHEIGHT, 8, 0);
    // Completion items are separated by the character with code 1 instead of a space, so an item
    // may itself contain spaces. Code that fills the list must join its items with the same
    // character.
    SendScintilla(SCI_AUTOCSETSEPARATOR, 1, 0);
    // Turns off the context menu that the text view would otherwise offer by itself.
    SendScintilla(SCI_USEPOPUP, 0, 0);
    SetIndicator(8, Rgb(255, 0, 0), 96, 128);
    SetIndicator(kSameWordIndicator, Rgb(128, 128, 128), 80, 80);
    SetIndicator(kFindIndicator, Rgb(255, 160, 0), 80, 80);
    // The document the view was created with gets its record here, so CurrentScriptDocument has
    // something to find before a script is opened.
    AddInitialScriptDocument(reinterpret_cast<TextEditDocument*>(SendScintilla(SCI_GETDOCPOINTER, 0, 0)));
    // The initial document belongs to no script and must not be typed into. An attempt brings
    // SCN_MODIFYATTEMPTRO, which ends without a question because there is no current script.
    SendScintilla(SCI_SETREADONLY, 1, 0);
}

// Works on the document the view shows at this moment, and empties it. The caller has to put the
// intended document into the view first and load the text afterwards.
void SetupPythonLexer() {
    SendScintilla(SCI_CANCEL, 0, 0);
    SendScintilla(SCI_CLEARALL, 0, 0);
    // Clearing the text was itself an undoable edit, so the history is dropped after it; the save
    // point then marks the empty document as unmodified.
    SendScintilla(SCI_EMPTYUNDOBUFFER, 0, 0);
    SendScintilla(SCI_SETSAVEPOINT, 0, 0);
    // Undo recording is left off on return, so text loaded next does not become an undo step.
    // Whoever loads it has to switch recording on again for the user's edits.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0, 0);
    SendScintilla(SCI_SETILEXER, 0, reinterpret_cast<intptr_t>(CreateTextEditLexer("python")));
    SendScintilla(SCI_SETKEYWORDS, 0, reinterpret_cast<intptr_t>(kKeywordList));
    SendScintilla(SCI_SETTABWIDTH, 4, 0);
    SendScintilla(SCI_SETUSETABS, 1, 0);
    // Restricts SCN_MODIFIED to inserted and deleted text. Changes of styling or annotations would
    // otherwise reach the handler too, including those made by its own ClearErrorAnnotations.
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT, 0);
}

// ---- notifications ----

void FepScriptEditorNotification(const TextEditNotification& notification) {
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr) return;
    const bool readOnly = SendScintilla(SCI_GETREADONLY, 0, 0) != 0;
    switch (notification.code) {
        case SCN_CHARADDED:
            if (readOnly) return;
            ClearFindHighlightAtCaret();
            OnCharacterAdded(notification.character);
            AutoIndentNewLine(notification.character);
            return;
        case SCN_SAVEPOINTREACHED:
        case SCN_SAVEPOINTLEFT: {
            FepScriptDocument* record = CurrentScriptDocument();
            const bool left = notification.code == SCN_SAVEPOINTLEFT;
            if (record != nullptr) {
                // Only the modified bit changes. A backup's flags go from 2 to 3 and back to 2, so
                // the read-only bit survives.
                record->flags = static_cast<uint8_t>(left ? record->flags | kScriptDocumentModified
                                                          : record->flags & ~kScriptDocumentModified);
            }
            // Comes after the flag, because the title shows its "*" from the flags of the script's
            // documents.
            UpdateFepScriptEditorTitle();
            // The first edit after a save takes the error mark off the script, since the text that
            // failed is no longer the text shown. Reaching the save point again does not bring it
            // back.
            if (left) MarkFepScriptError(CurrentDocumentScript(), false);
            return;
        }
        case SCN_MODIFYATTEMPTRO: {
            FepScriptDocument* record = CurrentScriptDocument();
            if (record == nullptr) return;
            // Backups are tested before the general question: typing into one offers to recover
            // the script from it, not to make an editable copy.
            if ((record->flags & kScriptDocumentReadOnly) != 0) {
                if (RecoverFepScriptBackup(FindFepScriptById(static_cast<int32_t>(record->scriptId)), record->path)) {
                    controller->justReopened = true;
                }
                return;
            }
            // The initial document ends here, as it has no script that could be copied.
            if (CurrentDocumentScript() == nullptr) return;
            if (AskYesNo(u"This file is locked and cannot be edited.\n\nWould you like to create an editable copy?") == kAnswerYes) {
                MakeEditableFepScriptCopy(CurrentDocumentScript());
                controller->justReopened = true;
            }
            return;
        }
        case SCN_UPDATEUI: {
            // Runs before the caret and the text are read, so that the positions used below belong
            // to the text as it stands afterwards.
            FixPastedIndentation();
            const int32_t caret = static_cast<int32_t>(SendScintilla(SCI_GETCURRENTPOS, 0, 0));
            // One byte more than the caret position, for the terminator: at caret 12 the buffer
            // has 13 bytes and the text 12. Only the text before the caret is needed by the brace
            // and call tracking below.
            std::vector<char> buffer(static_cast<size_t>(caret) + 1, '\0');
            SendScintilla(SCI_GETTEXT, static_cast<uintptr_t>(caret) + 1, reinterpret_cast<intptr_t>(buffer.data()));
            const std::string text(buffer.data(), static_cast<size_t>(caret));
            HighlightBraces(caret, text);
            TrackCallRange(caret, text, -1);
            FindInScript(false, 0, false);
            controller->lastUpdateTick = GetTickCount();
            return;
        }
        case SCN_MODIFIED:
            // The work below can itself change the text, which brings this notification again. The
            // nested one is dropped, so the handler sees only the outer change.
            if (controller->modificationActive) return;
            controller->modificationActive = true;
            ClearErrorAnnotations();
            if (!readOnly) {
                // Noted before the change is handled, as that handling may open or close the list.
                controller->completionWasShowing = SendScintilla(SCI_AUTOCACTIVE, 0, 0) != 0;
                OnDocumentModified(static_cast<uint32_t>(notification.modificationType), notification.position,
                                   notification.length, notification.linesAdded, notification.text);
            }
            controller->modificationActive = false;
            return;
        case SCN_AUTOCSELECTION:
            // Opens an undo group that SCN_AUTOCCOMPLETED closes, so the inserted completion and
            // whatever OnCompletionInserted adds to it are taken back by one Undo.
            SendScintilla(SCI_BEGINUNDOACTION, 0, 0);
            return;
        case SCN_AUTOCCANCELLED:
            ShowFepScriptInfo(nullptr, false, nullptr);
            return;
        case SCN_AUTOCCHARDELETED:
            // A deletion while the list is open is reported as character 127, so OnCharacterAdded
            // serves both typing and deleting.
            if (!readOnly) OnCharacterAdded(127);
            return;
        case SCN_AUTOCCOMPLETED:
            OnCompletionInserted(notification.position, notification.text, notification.character,
                                 notification.listCompletionMethod);
            SendScintilla(SCI_ENDUNDOACTION, 0, 0);
            ShowFepScriptInfo(nullptr, false, nullptr);
            return;
        case SCN_AUTOCSELECTIONCHANGE:
            // List type 0 is the ordinary completion list; other user lists get no description.
            if (ShowObjectDescriptions && notification.listType == 0) ShowCompletionDescription(notification.text);
            return;
        default:
            return;
    }
}

// ---- key window changes ----

void windowDidBecomeKey() {
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr) return;
    BeginAppCommand(true, false);
    // The scripts are rescanned and changed files reloaded first; the key monitor is switched on
    // last, so the filter starts only when the documents are up to date.
    EditorWindowKeyChanged(true);
    SetScriptWindowsVisible(false, true);
    EndAppCommand();
    controller->eventMonitor = true;
}

void windowDidResignKey() {
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr) return;
    BeginAppCommand(true, false);
    EditorWindowKeyChanged(false);
    // A tree command may take the focus away for a moment, for instance with a prompt. The script
    // windows then stay hidden instead of flashing up behind it.
    if (!FepScriptTreeCommandActive) SetScriptWindowsVisible(true, true);
    controller->eventMonitor = false;
    EndAppCommand();
}

void windowWillClose() {
    SendScintilla(SCI_AUTOCCANCEL, 0, 0);
    ShowFepScriptInfo(nullptr, false, nullptr);
    HideHoverDescription();
}

void EditorWindowKeyChanged(bool becameKey) {
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    // Saving can ask a question, and the question moves the focus and changes the key window
    // again. The guard drops that inner change, so saving and rescanning do not run inside each
    // other.
    if (controller == nullptr || controller->keyChangeActive) return;
    controller->keyChangeActive = true;
    if (becameKey) {
        CloseInViewMenus(kCloseMenuBarMenus);
        // The list of scripts is brought up to date before the open documents are compared with
        // their files.
        RescanFepScripts(true, nullptr, nullptr);
        CheckScriptFilesChanged();
    } else {
        // Leaving the window saves all modified documents, so other parts of the program work with
        // the text last seen in the editor.
        SaveAllModifiedScriptDocuments();
    }
    controller->keyChangeActive = false;
}

bool IsScriptViewFocused() {
    const QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    // Both flags come from CheckFocusWhenIdle, so they follow a focus change only once the event
    // loop has been idle.
    return controller != nullptr && controller->isKeyWindow && controller->textViewFocused;
}

bool IsFepScriptEditorVisible() {
    const QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr || controller->scintillaViewContainer.empty()) return false;
    std::string viewable;
    // Tk reports a window as viewable only when it and its ancestors are mapped, so a withdrawn
    // editor counts as not visible.
    return TkEvaluate({"winfo", "viewable", controller->window}, &viewable) && viewable == "1";
}

int32_t FepScriptEditorCaretLine() {
    // Counted from 0, as Scintilla counts lines.
    return static_cast<int32_t>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<uintptr_t>(SendScintilla(SCI_GETCURRENTPOS, 0, 0)), 0));
}

bool FepScriptHoverDescriptionsAllowed() { return true; }

// ---- menus ----

int32_t getQDEditorMenuAction(const char* action) {
    // The ids 1 to 13 are the ones FepScriptEditorCommand accepts; 156 lies outside and is handled
    // by FepScriptEditorMenuAction itself. Save and Switch FepScript have no row and give 0, like
    // an unknown action.
    static constexpr struct {
        const char* action;
        int32_t id;
    } kActions[] = {
        {"menuHelpCredits:", 156}, {"menuEditUndo:", 1},     {"menuEditRedo:", 2},        {"cut:", 3},
        {"copy:", 4},              {"paste:", 5},            {"delete:", 6},              {"selectAll:", 7},
        {"menuEditDescPopUp:", 8}, {"menuEditFepScriptRef:", 9}, {"menuEditRunStop:", 10}, {"menuEditFind:", 11},
        {"menuEditFindNext:", 12}, {"menuEditFindPrev:", 13},
    };
    if (action == nullptr) return 0;
    for (const auto& row : kActions) {
        if (std::strcmp(row.action, action) == 0) return row.id;
    }
    return 0;
}

void FepScriptEditorMenuAction(const char* action) {
    if (FepScriptEditorController == nullptr || action == nullptr) return;
    BeginAppCommand(true, false);
    // Save and Switch are compared by name before any id is looked up, because their id would be 0
    // and nothing would happen.
    if (std::strcmp(action, "menuFileSave:") == 0) {
        SaveFepScriptDocuments(CurrentDocumentScript());
    } else if (std::strcmp(action, "menuViewSwitchFepScript:") == 0) {
        SwitchToLastScriptDocument();
    } else if (const int32_t id = getQDEditorMenuAction(action); id == 156) {
        AnnounceDocumentChange({DocumentChange::HelpCommandAsked, -1, -1, 156});
    } else if (id != 0) {
        // The layer's clipboard follows the display's: taken before a paste, given after a cut or copy.
        const bool hasWindow = !FepScriptEditorController->window.empty();
        std::string text;
        // When the display's clipboard is empty or holds no text the command fails, and the paste
        // uses what the layer's clipboard already had.
        if (id == 5 && hasWindow && TkEvaluate({"clipboard", "get"}, &text)) SetTextEditClipboardText(text);
        FepScriptEditorCommand(id);
        if ((id == 3 || id == 4) && hasWindow && !TextEditClipboardText().empty()) {
            // Append adds to what is there, so the clipboard is cleared first. The "--" ends the
            // options, so a copied text such as "-1" is not taken for one.
            TkEvaluate({"clipboard", "clear"}, nullptr);
            TkEvaluate({"clipboard", "append", "--", TextEditClipboardText()}, nullptr);
        }
    }
    EndAppCommand();
    RefreshFepScriptEditorView();
}

void ValidateFepScriptEditorMenu() {
    if (FepScriptEditorController == nullptr) return;
    BeginAppCommand(true, false);
    for (const BuiltMenuItem& item : BuiltMenuItems) {
        const std::string index = std::to_string(item.index);
        // This item has no id to ask FepScriptEditorMenuText about; its state depends only on
        // whether there is a document to go back to.
        if (std::strcmp(item.row->action, "menuViewSwitchFepScript:") == 0) {
            TkEvaluate({item.menuPath, "entryconfigure", index, "-state", HasLastScriptDocument() ? "normal" : "disabled"}, nullptr);
            continue;
        }
        const int32_t id = getQDEditorMenuAction(item.row->action);
        // Id 0 is the Save item, which stays enabled with its fixed title.
        if (id == 0) {
            TkEvaluate({item.menuPath, "entryconfigure", index, "-state", "normal"}, nullptr);
            continue;
        }
        char16_t title[kEditorMenuTitleUnits]{};
        int32_t state = kEditorMenuNormal;
        FepScriptEditorMenuText(id, title, &state);
        // An empty title keeps the label from kMenuRows. Credits relies on this: its id 156 is
        // outside 1 to 13 and gives no title and the normal state.
        if (title[0] != u'\0') TkEvaluate({item.menuPath, "entryconfigure", index, "-label", WideToUtf8(title)}, nullptr);
        if (item.row->checkable) {
            TkEvaluate({"set", "::korvo::fse::check(" + std::string(item.row->action) + ")", state == kEditorMenuChecked ? "1" : "0"},
                       nullptr);
        }
        // Checked and unchecked items are both enabled; the tick itself comes from the variable
        // set above.
        TkEvaluate({item.menuPath, "entryconfigure", index, "-state", state == kEditorMenuDisabled ? "disabled" : "normal"}, nullptr);
    }
    EndAppCommand();
}

void doubleClick() {
    const QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr || controller->outlineView.empty()) return;
    BeginAppCommand(true, false);
    std::string row;
    // The tree's focus item is the row the first click of the pair landed on.
    TkEvaluate({controller->outlineView, "focus"}, &row);
    if (QDFepScript* script = FepScriptTreeRowScript(row)) {
        std::string open;
        TkEvaluate({"::korvo::fse::tree_is_open", controller->outlineView, row}, &open);
        // An open row is closed, and a closed one opens the script's main file. The tree's binding
        // ends with break, so the Treeview class does not toggle the row a second time.
        if (open == "1") {
            TkEvaluate({controller->outlineView, "item", row, "-open", "0"}, nullptr);
        } else {
            OpenFepScriptMainFile(script);
        }
    }
    EndAppCommand();
}

void RefreshFepScriptEditorView() {
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr) return;
    // The pending update goes out first, because its handler highlights braces and marks; the Tk
    // widget is synchronised afterwards and so shows these results too.
    TextEditDeliverUpdate(controller->scintillaView);
    SyncTextEditTkView(controller->scintillaWidget);
}

bool FepScriptEditorViewPoint(int32_t screenX, int32_t screenY, int32_t* x, int32_t* y) {
    const QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr || controller->window.empty()) return false;
    std::string left;
    std::string top;
    // Gives the widget's corner on the screen, which is subtracted below: screen x 640 with a left
    // edge at 600 is 40. The point can lie outside the view, even be negative, and on failure the
    // outputs are left alone.
    if (!TkEvaluate({"winfo", "rootx", TextPath()}, &left) || !TkEvaluate({"winfo", "rooty", TextPath()}, &top)) return false;
    *x = screenX - std::atoi(left.c_str());
    *y = screenY - std::atoi(top.c_str());
    return true;
}
