// The main menu as a Tk menu tree (see main_menu.h). Every item is a check-button entry whose variable
// holds the check state validation gave it, so a click does not flip it on its own. The Tcl commands in
// ::korvo::menu call back here; words reach Tcl as separate objects (scripting/host/tk_dialogs.h). The
// main window's key-downs pass an SDL event filter first: F10 posts the tree, a key equivalent runs its
// item from the Tk idle queue and the event is dropped. Main thread.
#include "app/shell/main_menu.h"

#include <SDL.h>
#include <tcl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/main_window_controller.h"
#include "app/shell/menu_selectors.h"
#include "gui/menu_command_state.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "platform/main_window_slots.h"
#include "platform/system_string.h"
#include "scripting/host/run_loop_timers.h"
#include "scripting/host/tk_dialogs.h"
#include "scripting/host/tk_interpreter.h"

namespace {

// The editor key code of F10.
constexpr int32_t kKeyCodeF10 = 458;

struct MenuEntry {
    MainMenuItem item;
    std::string menuPath;  // the cascade holding the entry
    int32_t index;         // the entry's index in the cascade
};

QDWindowController* owner = nullptr;
Tcl_Interp* builtIn = nullptr;
std::vector<MenuEntry> entries;
bool keysOffered = false;

std::string CascadePath(MainMenuName menu) {
    return std::string(kMainMenuPath) + ".m" + std::to_string(static_cast<int>(menu));
}

std::string StateVariable(const MenuSelector& row) { return std::string("::korvo::menu_state(") + row.selector + ")"; }

MenuEntry* EntryOfSelector(const char* selector) {
    const MenuSelector* row = FindMenuSelector(selector);
    for (MenuEntry& entry : entries) {
        if (entry.item.row == row) return &entry;
    }
    return nullptr;
}

const char* ArgumentText(Tcl_Obj* const objv[], int objc, int index) {
    return index < objc ? Tcl_GetString(objv[index]) : "";
}

// ::korvo::menu::action selector: the item was chosen.
int MenuActionCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    const std::string selector = ArgumentText(objv, objc, 1);
    if (MenuEntry* entry = EntryOfSelector(selector.c_str())) {
        // The check state is validation's to set: undo the flip of the click.
        TkEvaluate({"set", StateVariable(*entry->item.row), entry->item.checked ? "1" : "0"}, nullptr);
    }
    if (owner != nullptr) owner->performMenuAction(selector.c_str());
    return TCL_OK;
}

// ::korvo::menu::post: the top menu is being posted.
int MenuPostCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    if (owner != nullptr) owner->menuBarClick();
    ValidateMainMenu();
    return TCL_OK;
}

// ::korvo::menu::highlight path: the active entry of a cascade changed.
int MenuHighlightCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    if (owner == nullptr) return TCL_OK;
    const std::string path = ArgumentText(objv, objc, 1);
    std::string active;
    const char* selector = nullptr;
    if (TkEvaluate({path, "index", "active"}, &active) && active != "none") {
        const int32_t index = std::atoi(active.c_str());
        for (const MenuEntry& entry : entries) {
            if (entry.menuPath == path && entry.index == index) selector = entry.item.row->selector;
        }
    }
    owner->menuWillHighlightItem(selector);
    return TCL_OK;
}

// ::korvo::menu::closed: the tree was taken off the screen; the keyboard focus goes back to the main
// window.
int MenuClosedCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    if (owner == nullptr) return TCL_OK;
    owner->menuDidClose();
    if (owner->window() == nullptr) return TCL_OK;
    SDL_RaiseWindow(owner->window());
    // Without a window manager raising gives no keyboard: it is handed back unless a dialog the item
    // opened is up (that dialog keeps it).
    std::string dialogShown;
    if (!TkEvaluate({"::korvo_other_window_shown", ""}, &dialogShown) || dialogShown != "1") {
        SDL_SetWindowInputFocus(owner->window());
    }
    return TCL_OK;
}

// Runs a key equivalent's item once the run loop is idle.
void RunKeyEquivalentWhenIdle(ClientData data) {
    const auto* row = static_cast<const MenuSelector*>(data);
    MenuEntry* entry = EntryOfSelector(row->selector);
    if (owner == nullptr) return;
    if (entry != nullptr && !owner->validateMenuItem(entry->item)) return;
    owner->performMenuAction(row->selector);
}

void PostWhenIdle(ClientData) { PostMainMenuAtWindow(); }

// The main window's key-downs reach the menu before the view: F10 posts the tree, a key equivalent
// runs its item; both are dropped from the event queue. While a modal dialog waits, the main window
// takes no keys at all.
int MainWindowKeyFilter(void*, SDL_Event* event) {
    if (event->type != SDL_KEYDOWN || builtIn == nullptr) return 1;
    SDL_Window* window = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]);
    if (window == nullptr || event->key.windowID != SDL_GetWindowID(window)) return 1;
    if (RunLoopTimersHeld()) return 0;
    const uint16_t message = MakeKeyMessage(event->key.keysym.scancode, event->key.keysym.sym);
    const int32_t code = KeyMessageToCommandCode(message);
    if (code == kKeyCodeF10) {
        Tcl_DoWhenIdle(PostWhenIdle, nullptr);
        return 0;
    }
    return MainMenuPerformKeyEquivalent(code) ? 0 : 1;
}

}  // namespace

bool BuildMainMenu(QDWindowController* controller) {
    Tcl_Interp* interp = TkInterpreter;
    if (interp == nullptr) return false;
    DestroyMainMenu();
    owner = controller;
    builtIn = interp;
    TkEvaluate({"namespace", "eval", "::korvo::menu", ""}, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::menu::action", MenuActionCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::menu::post", MenuPostCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::menu::highlight", MenuHighlightCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::korvo::menu::closed", MenuClosedCommand, nullptr, nullptr);
    const std::string top = kMainMenuPath;
    TkEvaluate({"menu", top, "-tearoff", "0", "-postcommand", "::korvo::menu::post"}, nullptr);
    TkEvaluate({"bind", top, "<Unmap>", "::korvo::menu::closed"}, nullptr);
    int32_t counts[kMainMenuCount] = {};
    for (int menu = 0; menu < kMainMenuCount; ++menu) {
        const std::string path = CascadePath(static_cast<MainMenuName>(menu));
        TkEvaluate({"menu", path, "-tearoff", "0"}, nullptr);
        TkEvaluate({"bind", path, "<<MenuSelect>>", "::korvo::menu::highlight %W"}, nullptr);
        TkEvaluate({top, "add", "cascade", "-label", MainMenuTitle(static_cast<MainMenuName>(menu)), "-menu", path},
                   nullptr);
    }
    for (const MenuSelector& row : MainMenuSelectors()) {
        const std::string path = CascadePath(row.menu);
        int32_t& count = counts[static_cast<int>(row.menu)];
        if (row.separatorBefore && count > 0) {
            TkEvaluate({path, "add", "separator"}, nullptr);
            ++count;
        }
        TkEvaluate({"set", StateVariable(row), "0"}, nullptr);
        TkEvaluate({path, "add", "checkbutton", "-label", row.label, "-accelerator", KeyEquivalentText(row.keyEquivalent),
                    "-variable", StateVariable(row), "-command", std::string("::korvo::menu::action ") + row.selector},
                   nullptr);
        MenuEntry entry{MainMenuItem{&row, Utf8ToWide(row.label)}, path, count};
        entries.push_back(std::move(entry));
        ++count;
    }
    if (!keysOffered) {
        SDL_SetEventFilter(MainWindowKeyFilter, nullptr);
        keysOffered = true;
    }
    return true;
}

void DestroyMainMenu() {
    if (keysOffered) {
        SDL_SetEventFilter(nullptr, nullptr);
        keysOffered = false;
    }
    if (builtIn != nullptr) Tcl_CancelIdleCall(PostWhenIdle, nullptr);
    if (builtIn != nullptr && builtIn == TkInterpreter) {
        TkEvaluate({"destroy", kMainMenuPath}, nullptr);
        for (const char* name : {"action", "post", "highlight", "closed"}) {
            Tcl_DeleteCommand(builtIn, (std::string("::korvo::menu::") + name).c_str());
        }
    }
    builtIn = nullptr;
    owner = nullptr;
    entries.clear();
}

bool PostMainMenu(int32_t x, int32_t y) {
    if (builtIn == nullptr || builtIn != TkInterpreter) return false;
    if (!TkEvaluate({"tk_popup", kMainMenuPath, std::to_string(x), std::to_string(y)}, nullptr)) return false;
    // The keyboard focus is the main window's (not Tk's): the menu takes it, so its keys work.
    TkEvaluate({"focus", "-force", kMainMenuPath}, nullptr);
    return true;
}

bool PostMainMenuAtWindow() {
    SDL_Window* window = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]);
    int x = 0;
    int y = 0;
    if (window != nullptr) SDL_GetWindowPosition(window, &x, &y);
    return PostMainMenu(x, y);
}

void ValidateMainMenu() {
    if (owner == nullptr) return;
    const MenuStatePass pass;
    for (MenuEntry& entry : entries) {
        const bool enabled = owner->validateMenuItem(entry.item);
        TkEvaluate({entry.menuPath, "entryconfigure", std::to_string(entry.index), "-label",
                    WideToUtf8(entry.item.title.c_str()), "-state", enabled ? "normal" : "disabled"},
                   nullptr);
        TkEvaluate({"set", StateVariable(*entry.item.row), entry.item.checked ? "1" : "0"}, nullptr);
    }
}

bool MainMenuPerformKeyEquivalent(int32_t keyCode) {
    if (owner == nullptr) return false;
    const MenuSelector* row = FindMenuKeyEquivalent(keyCode);
    if (row == nullptr) return false;
    Tcl_DoWhenIdle(RunKeyEquivalentWhenIdle, const_cast<MenuSelector*>(row));
    return true;
}

bool MainMenuEntryOf(const char* selector, std::string* menuPath, int32_t* index) {
    const MenuEntry* entry = EntryOfSelector(selector);
    if (entry == nullptr) return false;
    *menuPath = entry->menuPath;
    *index = entry->index;
    return true;
}
