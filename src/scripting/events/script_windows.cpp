// The scripts' Tk windows in the application (see script_windows.h). Sections: announcing and
// forgetting; placing (first placement, repositioning, the dock strip); hiding and restoring; named
// script panels; focus, liveness and destruction. Relies on the pure placement of
// script_window_placement.h, the Tk calls of scripting/host/tk_window_calls.h, the script contexts
// (command_contexts.h), the runner (fep_script_runner.h), the main window's stored frame
// (platform/window_changes.h), the editing area (editor/view/editor_client_rect.h) and the dock strip under
// the in-window menu bar (editor/title_bar.h). Main thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/events/script_windows.h"

#include <vector>

#include "gui/toolkit/main_window_state.h"
#include "editor/view/editor_client_rect.h"
#include "editor/title_bar.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "platform/collation.h"
#include "platform/window_changes.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/tk_window_calls.h"
#include "scripting/python_library_calls.h"
#include "storage/session_status_values.h"

Rect32 PrevEditArea{};
Rect32 PrevDockStrip{};

namespace {

// Announcement numbers; the first window gets 1.
uint32_t scriptWindowIdCounter = 0;

// What the editing area's top leaves for the view's header above the notes, and how far a withdrawn
// window waits below the dock strip.
constexpr int32_t kEditAreaTopMargin = 14;
constexpr int32_t kDockStripTitleMargin = 22;
constexpr int32_t kWithdrawnDrop = 42;
// The dock inset: 8 points, 2 while the main window is in full screen.
constexpr int32_t kDockInset = 8;
constexpr int32_t kDockInsetFullScreen = 2;

bool IsWithdrawn(const QDFepScript_Window& record) { return (record.flags & kScriptWindowWithdrawn) != 0; }

// M: the main window's frame.
Rect32 MainFrame() {
    Rect32 frame{};
    GetWindowRect(0, &frame);
    return frame;
}

// E: the editing area on the screen, its top lowered by the header's margin. The editor reports it in
// the main view's points; the view fills the main window, so the frame's corner moves it to the screen.
Rect32 EditArea() {
    Rect32 area{};
    EditorClientRect(&area, 1);
    const Rect32 main = MainFrame();
    area.top += main.top + kEditAreaTopMargin;
    area.bottom += main.top;
    area.left += main.left;
    area.right += main.left;
    return area;
}

// D: the dock strip below the view's header (on the screen), lowered by the title margin.
Rect32 DockStrip() {
    Rect32 strip{};
    ScriptStripRect(&strip, false);
    strip.top += kDockStripTitleMargin;
    strip.bottom += kDockStripTitleMargin;
    return strip;
}

// The placed windows with a window object, other than skip, with their frames.
std::vector<PlacedScriptWindow> OtherPlacedWindows(const QDFepScript_Window* skip) {
    std::vector<PlacedScriptWindow> others;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        for (const QDFepScript_Window& record : script->windows) {
            if (&record == skip || record.window == nullptr || (record.flags & kScriptWindowPlaced) == 0) continue;
            PlacedScriptWindow other{record.flags, {}};
            if (TkWindowGetFrame(&record, &other.frame)) others.push_back(other);
        }
    }
    return others;
}

}  // namespace

void PlaceScriptWindow(QDFepScript_Window* record, bool first) {
    if (first) {
        const uint16_t placement = kScriptWindowSides | kScriptWindowDocked;
        record->flags = static_cast<uint16_t>((record->flags & ~placement) | (record->initialFlags & placement));
    }
    if ((record->flags & (kScriptWindowSides | kScriptWindowDocked)) == 0) return;
    const Rect32 edit = EditArea();
    if (IsWithdrawn(*record)) {
        TkWindowMove(record, edit.left, edit.top - kEditAreaTopMargin + static_cast<int32_t>(DockAreaHeight) + kWithdrawnDrop);
        return;
    }
    if (record->window == nullptr) return;
    Rect32 frame{};
    if (!TkWindowGetFrame(record, &frame)) return;
    const Rect32 strip = DockStrip();
    if (!first) {
        const XYPoint shift = ScriptWindowShift(record->flags, PrevEditArea, edit, PrevDockStrip, strip);
        TkWindowMove(record, frame.left + shift.x, frame.top + shift.y);
        return;
    }
    PrevEditArea = edit;
    PrevDockStrip = strip;
    const Rect32 main = MainFrame();
    if ((record->flags & kScriptWindowDocked) != 0) {
        DockStripLayout layout{DockNextLeft, DockRowTop, DockAreaHeight};
        const int32_t inset = MainWindowFullScreen != 0 ? kDockInsetFullScreen : kDockInset;
        const XYPoint slot = NextDockSlot(&layout, frame.right - frame.left, frame.bottom - frame.top, main, strip, inset);
        DockNextLeft = layout.nextLeft;
        DockRowTop = layout.rowTop;
        DockAreaHeight = layout.areaHeight;
        TkWindowMove(record, slot.x, slot.y);
        return;
    }
    const std::vector<PlacedScriptWindow> others = OtherPlacedWindows(record);
    const Rect32 placed =
        FirstScriptWindowPlacement(record->flags, frame, edit, main, others.data(), static_cast<uint32_t>(others.size()));
    TkWindowMove(record, placed.left, placed.top);
}

namespace {

void CallWindowMethod(PyObject* window, const char* method) {
    if (window == nullptr || TkinterModule == nullptr) return;
    const int32_t gil = ScriptGILEnsure();
    PyObject* result = PyObject_CallMethod(window, method, nullptr);
    if (result == nullptr) PyErr_Clear();
    Py_XDECREF(result);
    ScriptGILRelease(gil);
}

}  // namespace

// ---- Announcing and forgetting ----

void AddScriptTkWindow(uint64_t nativeWindow, const char* sides, bool flag, PyObject* window) {
    QDFepScript* script = CurrentFepScript();
    if (script == nullptr) return;
    QDFepScript_Window record;
    record.nativeWindow = nativeWindow;
    record.window = window;
    Py_XINCREF(window);
    record.flags = ScriptWindowFlagsOfSides(sides, flag);
    if ((record.flags & kScriptWindowDocked) != 0 && _wcsicoll(script->name, u"Vexmoor") == 0 && VexmoorPanelShown == 0) {
        record.flags |= kScriptWindowWithdrawn;
    }
    record.initialFlags = record.flags;
    record.id = ++scriptWindowIdCounter;
    script->windows.push_back(record);
    ScriptRefreshPending = 1;
}

void ScriptTkWindowClosed(PyObject* window) {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        for (QDFepScript_Window& record : script->windows) {
            if (record.window != window) continue;
            const int32_t gil = EnterScriptContext(script, nullptr, true);
            PyObject* dropped = record.window;
            record.window = nullptr;
            Py_XDECREF(dropped);
            LeaveScriptContext(script, gil, false, false, false, true);
            return;
        }
    }
}

// ---- Placing ----

void ShowNewScriptWindows() {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        for (size_t index = 0; index < script->windows.size(); ++index) {
            if ((script->windows[index].flags & kScriptWindowPlaced) != 0) continue;
            TkUpdateIdleTasks();
            QDFepScript_Window* record = &script->windows[index];
            PlaceScriptWindow(record, true);
            record->flags |= kScriptWindowPlaced;
            if (!IsWithdrawn(*record)) CallWindowMethod(record->window, "deiconify");
            TkUpdateIdleTasks();
            record = &script->windows[index];
            if (IsWithdrawn(*record)) continue;
            TkWindowGetFrame(record, &record->savedFrame);
            TkWindowShowNative(record, true);
            record->flags &= static_cast<uint16_t>(~(kScriptWindowMarkedHidden | kScriptWindowHiddenToShow));
        }
    }
}

void RepositionScriptWindows() {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        for (QDFepScript_Window& record : script->windows) {
            if (record.window != nullptr && (record.flags & kScriptWindowPlaced) != 0) PlaceScriptWindow(&record, false);
        }
    }
    PrevEditArea = EditArea();
    PrevDockStrip = DockStrip();
}

void LayoutDockedScriptWindows() {
    DockNextLeft = 0;
    DockRowTop = 0;
    DockAreaHeight = 0;
    uint32_t lastId = 0;
    for (;;) {
        QDFepScript_Window* next = nullptr;
        for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
            if (script->state != kFepScriptRunning) continue;
            for (QDFepScript_Window& record : script->windows) {
                if ((record.flags & kScriptWindowDocked) == 0 || IsWithdrawn(record) || record.id <= lastId) continue;
                if (next == nullptr || record.id < next->id) next = &record;
            }
        }
        if (next == nullptr) break;
        PlaceScriptWindow(next, true);
        lastId = next->id;
    }
    TitleBarLayout();
}

void KeepDockedWindowsBehind() {
    if (ScriptStopInProgress != 0) return;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        for (const QDFepScript_Window& record : script->windows) {
            const uint16_t needed = kScriptWindowPlaced | kScriptWindowDocked;
            if ((record.flags & needed) != needed || IsWithdrawn(record)) continue;
            if (TkWindowIsVisible(&record)) TkWindowOrderBack(&record);
        }
    }
}

// ---- Hiding and restoring ----

bool SetScriptWindowsVisible(bool show, bool native) {
    // The view asks for no restore at its next mouse-up or key-up: the callers that hid the windows
    // show them again themselves, so no such request is cleared here. Nothing is restored over a
    // modal file panel.
    if (show && ModalPanelOpen) return false;
    bool affected = false;
    constexpr uint16_t kBoth = kScriptWindowMarkedHidden | kScriptWindowHiddenToShow;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptRunning) continue;
        for (QDFepScript_Window& record : script->windows) {
            if (record.window == nullptr || (record.flags & kScriptWindowPlaced) == 0) continue;
            if (native && !show) {
                if ((record.flags & kBoth) == kBoth) continue;
                TkWindowGetFrame(&record, &record.savedFrame);
                TkWindowShowNative(&record, false);
                record.flags |= kBoth;
                affected = true;
            } else if (native) {
                if ((record.flags & kBoth) == 0) continue;
                if (!IsWithdrawn(record)) {
                    affected = true;
                    if ((record.flags & kScriptWindowHiddenToShow) != 0) {
                        TkWindowShowNative(&record, true);
                        TkWindowMove(&record, record.savedFrame.left, record.savedFrame.top);
                    }
                }
                record.flags &= static_cast<uint16_t>(~kBoth);
            } else if (!show) {
                if ((record.flags & kBoth) != 0) continue;
                record.flags |= kScriptWindowMarkedHidden;
                affected = true;
            } else if ((record.flags & kBoth) == kScriptWindowMarkedHidden) {
                record.flags &= static_cast<uint16_t>(~kBoth);
                if (!IsWithdrawn(record)) affected = true;
            }
        }
    }
    return affected;
}

// ---- Named script panels ----

bool ShowNamedFepScriptWindows(const char16_t* name, bool show) {
    QDFepScript* script = FindFepScriptByName(name);
    if (script == nullptr) return false;
    if (script->state != kFepScriptRunning) {
        RunFepScriptByName(name, false, -1, false);
        return true;
    }
    if (!script->windows.empty()) {
        for (QDFepScript_Window& record : script->windows) {
            if ((record.flags & kScriptWindowDocked) == 0) continue;
            if (show) {
                record.flags &= static_cast<uint16_t>(~kScriptWindowWithdrawn);
            } else {
                record.flags |= kScriptWindowWithdrawn;
            }
            CallWindowMethod(record.window, show ? "deiconify" : "withdraw");
        }
    }
    LayoutDockedScriptWindows();
    AskPanelsRefresh();
    return true;
}

// ---- Focus, liveness and destruction ----

bool ScriptWindowHasFocus(const QDFepScript* instance) {
    for (const QDFepScript_Window& record : instance->windows) {
        if (record.window != nullptr && WindowHasFocus(record.window)) return true;
    }
    return false;
}

bool ScriptHasLiveWindow(const QDFepScript* instance) {
    for (const QDFepScript_Window& record : instance->windows) {
        if (record.window != nullptr) return true;
    }
    return false;
}

bool DestroyScriptWindows(QDFepScript* instance) {
    bool dockedGone = false;
    for (QDFepScript_Window& record : instance->windows) {
        if ((record.flags & kScriptWindowDocked) != 0) dockedGone = true;
        PyObject* window = record.window;
        record.window = nullptr;
        if (window == nullptr) continue;
        ScriptStopInProgress = 1;
        CallWindowMethod(window, "destroy");
        ScriptStopInProgress = 0;
        Py_DECREF(window);
    }
    instance->windows.clear();
    return dockedGone;
}
